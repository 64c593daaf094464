// tintwell-cli end to end: the real executable on small files in a temporary
// folder, judged by its exact lines, exit status and the files it leaves.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/palette.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using testing::CliResult;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, std::uint16_t value) {
    out.push_back(value & 0xFF);
    out.push_back(value >> 8);
}
void Put32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back((value >> shift) & 0xFF);
}

TEST(CliUsage, UsageErrorsExitWith2AndHelpAndVersionWith0) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{}, 2},
        {{"paint", "a.bmp"}, 2},
        {{"convert"}, 2},
        {{"convert", "--bogus", "a.bmp"}, 2},
        {{"convert", "--jobs", "0", "a.bmp"}, 2},
        {{"convert", "--jobs", "many", "a.bmp"}, 2},
        {{"check"}, 2},
        {{"render", "a.baf"}, 2},
        {{"render", "--width", "wide", "a.baf"}, 2},
        {{"--help"}, 0},
        {{"convert", "--help"}, 0},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli(c.args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(result.status, c.status) << shown << "\n" << result.err;
        if (c.status == 2) {
            EXPECT_NE(result.err, "") << shown;
        }
        if (c.status == 0) {
            EXPECT_NE(result.out.find("convert"), std::string::npos) << shown;
        }
    }
}

TEST(CliUsage, VersionIsTheProjectVersion) {
    const CliResult result = RunCli({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "tintwell-cli 1.0\n");
}

TEST(CliRender, WritesAn8BitBitmapOfTheBabyzColoursBottomRowFirst) {
    TempDir dir;
    WriteBytes(dir.File("cot.baf"), {0, 66, 253, 1, 4, 255});

    const CliResult result = RunCli({"render", "--width", "3", dir.File("cot.baf")});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    Bytes expected{'B', 'M'};
    Put32(expected, 14 + 40 + 1024 + 2 * 4);
    Put32(expected, 0);
    Put32(expected, 14 + 40 + 1024);
    Put32(expected, 40);
    Put32(expected, 3);
    Put32(expected, 2);
    Put16(expected, 1);
    Put16(expected, 8);
    Put32(expected, 0);
    Put32(expected, 2 * 4);
    Put32(expected, 2835);
    Put32(expected, 2835);
    Put32(expected, 256);
    Put32(expected, 0);
    for (const std::uint32_t key : BabyzPalette) Put32(expected, key);  // blue, green, red, 0
    expected.insert(expected.end(), {1, 4, 255, 0, 0, 66, 253, 0});
    EXPECT_EQ(ReadBytes(dir.File("cot.baf.bmp")), expected);
}

TEST(CliRender, RefusesBadInputWritingNothing) {
    struct Case {
        const char* name;
        Bytes content;  // the .baf, if any
        std::string width;
        std::string message;
    };
    const Case cases[] = {
        {"zero width", {1, 2, 3, 4}, "0", "The width must be at least 1, not 0"},
        {"negative width", {1, 2, 3, 4}, "-2", "The width must be at least 1, not -2"},
        {"partial row", {1, 2, 3, 4, 5}, "2", "Its 5 bytes are not whole rows of 2 pixels"},
        {"empty file", {}, "2", "The file is empty"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string baf = dir.File("p.baf");
        WriteBytes(baf, c.content);
        const CliResult result = RunCli({"render", "--width=" + c.width, baf, dir.File("out.bmp")});
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.err, baf + ": " + c.message + "\n") << c.name;
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{"p.baf"}) << c.name;
    }
    TempDir dir;
    const CliResult missing = RunCli({"render", "--width", "2", dir.File("gone.baf")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, dir.File("gone.baf") + ": File not found\n");
    EXPECT_TRUE(dir.Listing().empty());
}

TEST(CliRender, AnOutputThatCannotBeReplacedLeavesNoPartWrittenFile) {
    TempDir dir;
    WriteBytes(dir.File("p.baf"), {1, 2, 3, 4});
    std::filesystem::create_directory(dir.File("out.bmp"));

    const CliResult result = RunCli({"render", "--width", "2", dir.File("p.baf"), dir.File("out.bmp")});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, dir.File("p.baf") + ": File access denied\n");
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"out.bmp", "p.baf"}));
}

}  // namespace
}  // namespace tintwell
