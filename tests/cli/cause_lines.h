#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"

namespace tintwell::testing {

// check exits 1 for a picture with wrong colours and ends with `expected`,
// the lines of its likely causes after its colour lines; where `causesOnlyThere`,
// no line before them tells of a likely cause.
inline void ExpectCheckEndsWith(const CliResult& result, const std::string& expected, bool causesOnlyThere,
                                const std::string& name) {
    EXPECT_EQ(result.status, 1) << name;
    ASSERT_GT(result.out.size(), expected.size()) << name;
    const std::size_t before = result.out.size() - expected.size();
    EXPECT_EQ(result.out.substr(before), expected) << name << "\n" << result.out;
    if (causesOnlyThere) {
        EXPECT_EQ(result.out.substr(0, before).find("likely cause"), std::string::npos) << name << "\n" << result.out;
    }
}

}  // namespace tintwell::testing
