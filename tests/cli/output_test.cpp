// How tintwell-cli's lines reach a file or pipe: each as it happens.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/palette_colours.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using namespace std::chrono_literals;

// A watch runs until stopped: each line must reach its file while it runs,
// not at the end (standard error is unbuffered, as everywhere), or a log
// lost with a killed process would never have it.
TEST(CliOutput, EachLineOfAWatchReachesAFileAsItHappens) {
    testing::TempDir dir;
    const std::string folder = testing::Utf8Of(dir.Path());
    testing::PrepareToInterrupt();
    testing::CliRun run({"watch", folder});
    const auto waitFor = [](auto done) {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return run.OutSoFar() == folder + ": watching\n"; })) << run.OutSoFar();
    const std::string picture = dir.File("p.bmp");
    testing::WriteBytes(picture, testing::Bmp24(1, 1, {testing::kOffPalette}));
    const std::string line = picture + ": Invalid Babyz colour found at X 0, Y 0: A500A5\n";
    EXPECT_TRUE(waitFor([&] { return run.ErrSoFar() == line; })) << run.ErrSoFar();
    ASSERT_TRUE(run.Interrupt(testing::kInterruptions[0]));
    const testing::CliResult result = run.Finish();
    EXPECT_EQ(result.status, testing::kInterruptions[0].status);
    EXPECT_EQ(result.err, line);
}

}  // namespace
}  // namespace tintwell
