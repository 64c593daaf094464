// tintwell-cli palette and convert --changed end to end.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/palette_files.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/palette_colours.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using namespace std::chrono_literals;
using testing::CliResult;
using testing::PathOf;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

TEST(CliPalette, WritesEachFormatToTheFileNamedOrItsDefaultNameOrStandardOutput) {
    TempDir dir;
    for (const auto& info : PaletteFormats()) {
        const Bytes expected = PaletteFileBytes(info.format);
        const std::string named = dir.File(std::string("mine.") + info.extension);
        WriteBytes(named, {1, 2, 3});  // replaced
        const CliResult toFile = RunCli({"palette", info.name, named});
        EXPECT_EQ(toFile.status, 0) << info.name << toFile.err;
        EXPECT_EQ(ReadBytes(named), expected) << info.name;
#ifndef _WIN32
        // Windows' runner reads standard output as text; the file above shows the bytes.
        const CliResult toOutput = RunCli({"palette", info.name, "-"});
        EXPECT_EQ(toOutput.status, 0) << info.name;
        EXPECT_EQ(Bytes(toOutput.out.begin(), toOutput.out.end()), expected) << info.name;
        testing::ChildSetup here;
        here.folder = testing::Utf8Of(dir.Path());
        EXPECT_EQ(RunCli({"palette", info.name}, here).status, 0) << info.name;
        EXPECT_EQ(ReadBytes(dir.File(DefaultPaletteFileName(info.format))), expected) << info.name;
#endif
    }
    EXPECT_EQ(RunCli({"palette", "GPL", dir.File("upper.gpl")}).status, 0);
}

TEST(CliPalette, RefusesAnUnknownFormatAndSaysWhyAFileCannotBeWritten) {
    TempDir dir;
    const CliResult unknown = RunCli({"palette", "gimp", dir.File("x.gpl")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("gimp"), std::string::npos) << unknown.err;
    const std::string folder = dir.File("a folder.gpl");
    std::filesystem::create_directory(PathOf(folder));
    const CliResult unwritable = RunCli({"palette", "gpl", folder});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, folder + ": File access denied\n");
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"a folder.gpl"});
}

TEST(CliConvert, ChangedConvertsOnlyPicturesWhoseBafIsMissingOrOlderAndSaysHowManyItSkipped) {
    TempDir dir;
    const Bytes picture = testing::Bmp24(2, 1, {testing::kBlack, testing::kWhite});
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const char* name : {"new.bmp", "older.bmp", "newer.bmp", "newer2.bmp"}) {
        WriteBytes(dir.File(name), picture);
        std::filesystem::last_write_time(PathOf(dir.File(name)), now - 1h);
    }
    WriteBytes(dir.File("older.bmp.baf"), {9});
    std::filesystem::last_write_time(PathOf(dir.File("older.bmp.baf")), now - 2h);
    for (const char* name : {"newer.bmp.baf", "newer2.bmp.baf"}) WriteBytes(dir.File(name), {9});

    const CliResult result = RunCli({"convert", "--changed", dir.File("new.bmp"), dir.File("older.bmp"),
                                     dir.File("newer.bmp"), dir.File("newer2.bmp"), dir.File("gone.bmp")});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "2 pictures skipped, their .baf up to date\n");
    EXPECT_EQ(result.err, dir.File("gone.bmp") + ": File not found\n");
    EXPECT_EQ(ReadBytes(dir.File("new.bmp.baf")), (Bytes{0, 66}));
    EXPECT_EQ(ReadBytes(dir.File("older.bmp.baf")), (Bytes{0, 66}));
    EXPECT_EQ(ReadBytes(dir.File("newer.bmp.baf")), Bytes{9});

    const CliResult quiet = RunCli({"convert", "--changed", "--quiet", dir.File("new.bmp")});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");
}

}  // namespace
}  // namespace tintwell
