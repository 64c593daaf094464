/*
 * Checks the built command-line program's Windows resources against the build's version macro,
 * made wide by joining L"" to it.
 */
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/support/exe_resources.h"

namespace tintwell::testing {
namespace {

TEST(WindowsResources, TheCommandLineCarriesVersionIconAndManifest) {
    ExpectWindowsResources(CliProgram(), L"" TINTWELL_VERSION);
}

}  // namespace
}  // namespace tintwell::testing
