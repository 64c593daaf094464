// tintwell-cli watch end to end: a real watching process on a scratch folder,
// and pictures saved into it the ways paint programs save them.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/palette.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/palette_colours.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using namespace std::chrono_literals;
using testing::CliResult;
using testing::CliRun;
using testing::PathOf;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// A 6 x 5 picture of Babyz colours, different for each `seed`.
Bytes Picture(int seed) {
    std::vector<Colour> pixels;
    for (int i = 0; i < 30; ++i) pixels.push_back(PaletteColour(static_cast<std::size_t>((seed * 31 + i * 7) % 256)));
    return testing::Bmp24(6, 5, pixels);
}

// Waits up to `limit` for `done`, looking every 20 ms.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool Exists(const std::string& path) { return std::filesystem::exists(PathOf(path)); }

// How often each path was said to be converted.
std::map<std::string, int> ConvertedCounts(const std::string& out) {
    std::map<std::string, int> counts;
    const std::string tail = ": converted";
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.substr(start, end - start);
        if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            ++counts[line.substr(0, line.size() - tail.size())];
    }
    return counts;
}

// Every picture's .baf is what a fresh convert of a copy of it makes.
void ExpectBafsMatchAFreshConvert(const TempDir& dir, const std::vector<std::string>& names) {
    TempDir fresh;
    // In runs of 100, since Windows' command lines are short.
    for (std::size_t first = 0; first < names.size(); first += 100) {
        std::vector<std::string> args = {"convert"};
        for (std::size_t i = first; i < std::min(names.size(), first + 100); ++i) {
            std::filesystem::copy_file(PathOf(dir.File(names[i])), PathOf(fresh.File(names[i])));
            args.push_back(fresh.File(names[i]));
        }
        const CliResult converted = testing::RunCli(args);
        ASSERT_EQ(converted.status, 0) << converted.err;
    }
    for (const auto& name : names)
        EXPECT_EQ(ReadBytes(dir.File(name + ".baf")), ReadBytes(fresh.File(name + ".baf"))) << name;
}

TEST(CliWatch, ConvertsEachSaveOnceItIsCompleteAndStopsCleanlyOnCtrlC) {
    TempDir dir;
    const std::string folder = testing::Utf8Of(dir.Path());
    // Before it starts: one picture without a .baf, one whose .baf is up to date.
    WriteBytes(dir.File("early.bmp"), Picture(1));
    WriteBytes(dir.File("done.bmp"), Picture(2));
    WriteBytes(dir.File("done.bmp.baf"), Bytes(30, 7));  // a byte a pixel, as converting would make
    std::filesystem::last_write_time(PathOf(dir.File("done.bmp.baf")),
                                     std::filesystem::last_write_time(PathOf(dir.File("done.bmp"))) + 10s);
    WriteBytes(dir.File("deleted.bmp"), Picture(3));

    testing::PrepareToInterrupt();
    CliRun run({"watch", "--jobs", "2", folder});
    ASSERT_TRUE(WaitFor([&] { return run.OutSoFar().find(folder + ": watching\n") != std::string::npos; }, 20s))
        << run.OutSoFar();
    EXPECT_TRUE(Exists(dir.File("early.bmp.baf")));

    // Written in four chunks with pauses longer than the wait for a save to
    // settle: a read between them would fail as a truncated bitmap.
    const Bytes slow = Picture(4);
    {
        std::ofstream out(PathOf(dir.File("slow.bmp")), std::ios::binary);
        for (std::size_t at = 0; at < slow.size(); at += slow.size() / 4 + 1) {
            const std::size_t count = std::min(slow.size() - at, slow.size() / 4 + 1);
            out.write(reinterpret_cast<const char*>(slow.data() + at), static_cast<std::streamsize>(count));
            out.flush();
            std::this_thread::sleep_for(300ms);
        }
    }
    // Saved under a temporary name and renamed into place.
    WriteBytes(dir.File("renamed.bmp.tmp"), Picture(5));
    std::filesystem::rename(PathOf(dir.File("renamed.bmp.tmp")), PathOf(dir.File("renamed.bmp")));
    // A colour outside the palette, at X 2, Y 1.
    std::vector<Colour> wrong(6 * 5, testing::kWhite);
    wrong[1 * 6 + 2] = testing::kOffPalette;
    WriteBytes(dir.File("wrong.bmp"), testing::Bmp24(6, 5, wrong));
    // Deleted: its .baf stays.
    std::filesystem::remove(PathOf(dir.File("deleted.bmp")));
    // Saved, converted, and saved again with other colours.
    WriteBytes(dir.File("twice.bmp"), Picture(6));
    ASSERT_TRUE(WaitFor([&] { return Exists(dir.File("twice.bmp.baf")); }, 20s));
    const Bytes firstTwice = ReadBytes(dir.File("twice.bmp.baf"));
    WriteBytes(dir.File("twice.bmp"), Picture(7));
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(dir.File("twice.bmp.baf")) != firstTwice; }, 20s));

    // A burst of 1,000 pictures.
    std::vector<std::string> burst;
    for (int i = 0; i < 1000; ++i) {
        burst.push_back("burst-" + std::to_string(i) + ".bmp");
        WriteBytes(dir.File(burst.back()), Picture(100 + i));
    }
    ASSERT_TRUE(WaitFor([&] { return ConvertedCounts(run.OutSoFar()).size() >= 1005; }, 120s))
        << ConvertedCounts(run.OutSoFar()).size() << " converted";
    std::this_thread::sleep_for(500ms);  // anything converted needlessly a second time would show by now

    ASSERT_TRUE(run.Interrupt(testing::kInterruptions[0]));
    const CliResult result = run.Finish();

    EXPECT_EQ(result.status, testing::kInterruptions[0].status);
    EXPECT_EQ(result.err, dir.File("wrong.bmp") + ": Invalid Babyz colour found at X 2, Y 1: A500A5\n");
    auto counts = ConvertedCounts(result.out);
    for (const auto& [name, times] : std::map<std::string, int>{
             {"early.bmp", 1}, {"deleted.bmp", 1}, {"slow.bmp", 1}, {"renamed.bmp", 1}, {"twice.bmp", 2}})
        EXPECT_EQ(counts[dir.File(name)], times) << name;
    EXPECT_EQ(counts.count(dir.File("done.bmp")), 0u);
    for (const auto& name : burst) EXPECT_EQ(counts[dir.File(name)], 1) << name;
    EXPECT_NE(result.out.find("1 picture skipped, its .baf up to date\n"), std::string::npos) << result.out;

    EXPECT_EQ(ReadBytes(dir.File("done.bmp.baf")), Bytes(30, 7));  // up to date, so left alone
    EXPECT_TRUE(Exists(dir.File("deleted.bmp.baf")));
    EXPECT_FALSE(Exists(dir.File("wrong.bmp.baf")));
    std::vector<std::string> pictures = {"early.bmp", "slow.bmp", "renamed.bmp", "twice.bmp"};
    pictures.insert(pictures.end(), burst.begin(), burst.end());
    ExpectBafsMatchAFreshConvert(dir, pictures);
    for (const auto& name : dir.Listing()) EXPECT_EQ(name.find(".unfinished-"), std::string::npos) << name;
}

TEST(CliWatch, SaysOnceAtTheStartWhichFoldersSendNoEventsAndWhichCannotBeWatched) {
#ifdef _WIN32
    GTEST_SKIP() << "no folder without change events can be made under Wine; Linux's /proc stands in there";
#else
    TempDir dir;
    WriteBytes(dir.File("file.bmp"), Picture(1));
    // The kernel's own /proc sends no events for its changes, as network shares send none for others'.
    CliRun run({"watch", "/proc", dir.File("missing"), dir.File("file.bmp")});
    ASSERT_TRUE(WaitFor([&] { return run.OutSoFar() == "/proc: watching\n"; }, 20s)) << run.OutSoFar();
    ASSERT_TRUE(run.Interrupt(testing::kInterruptions[0]));
    const CliResult result = run.Finish();
    EXPECT_EQ(result.status, testing::kInterruptions[0].status);
    EXPECT_EQ(result.err, dir.File("missing") + ": Folder not found\n" + dir.File("file.bmp") +
                              ": Not a folder\n/proc: its file system sends no change events (a network share?): "
                              "pictures saved there are not seen until the watch starts again\n");

    const CliResult none = testing::RunCli({"watch", dir.File("missing")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, dir.File("missing") + ": Folder not found\n");
#endif
}

}  // namespace
}  // namespace tintwell
