// Watching folders: which names count, when a saved file has settled, and the
// real watch on a scratch folder.
#include "files/picture_watch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/folder_events.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

const std::vector<std::string> kExtensions = {".bmp", ".png"};

TEST(WatchedNames, PicturesAreWatchedButNotTheProgramsOwnOutputs) {
    const struct {
        const char* name;
        bool watched;
    } cases[] = {
        {"cot.bmp", true},
        {"COT.BMP", true},
        {"cot.png", true},
        {"cot.bmp.baf", false},
        {"cot.bmp.baf.unfinished-123", false},
        {"cot.bmp.unfinished-12-3.bmp", false},
        {"cot.bmp.map.bmp", false},
        {"cot.png.FIXED.BMP", false},
        {"notes.txt", false},
        {"cot.bmp~", false},
        {".#cot.bmp.tmp", false},
        {"bmp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWatchedName(c.name, kExtensions), c.watched) << c.name;
}

TEST(SettleQueue, AFileSettlesAQuietSpellAfterItsWriterIsDone) {
    using T = SettleQueue::TimePoint;
    const T start{};
    SettleQueue queue(100ms);
    queue.Saw("a", false, start);         // being written
    queue.Saw("b", true, start);          // renamed into place
    queue.Saw("c", true, start);          // closed...
    queue.Saw("c", false, start + 50ms);  // ...and written to again: still open
    EXPECT_EQ(queue.NextSettling(), start + 100ms);
    EXPECT_EQ(queue.TakeSettled(start + 99ms), std::vector<std::string>{});
    EXPECT_EQ(queue.TakeSettled(start + 100ms), std::vector<std::string>{"b"});
    EXPECT_EQ(queue.TakeSettled(start + 10s), std::vector<std::string>{}) << "open files never settle";
    queue.Saw("a", true, start + 10s);
    queue.Saw("a", true, start + 10s + 60ms);  // closed twice: the quiet spell counts from the last
    EXPECT_EQ(queue.TakeSettled(start + 10s + 150ms), std::vector<std::string>{});
    EXPECT_EQ(queue.TakeSettled(start + 10s + 160ms), std::vector<std::string>{"a"});
    EXPECT_EQ(queue.Size(), 1u);  // c, until its writer closes it
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(testing::PathOf(path), std::ios::binary) << text;
}

// Collects what the watch hands out over `span`, sorted.
std::vector<std::string> Collect(PictureWatch& watch, std::chrono::milliseconds span) {
    std::vector<std::string> all;
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
        for (auto& path : watch.Wait(50ms)) all.push_back(std::move(path));
    std::sort(all.begin(), all.end());
    return all;
}

TEST(PictureWatch, HandsOutEachSavedVersionOnceAndOnlyWhenItsWriterIsDone) {
    TempDir dir;
    const std::string folder = testing::Utf8Of(dir.Path());
    const auto file = [&](const std::string& name) { return files::os::JoinPath(folder, name); };
    Write(file("old.bmp"), "old");
    PictureWatch watch({folder}, kExtensions, 100ms);
    EXPECT_EQ(watch.SilentFolders(), std::vector<std::string>{});

    // Written in chunks with pauses longer than the quiet spell, then closed.
    {
        std::ofstream out(testing::PathOf(file("slow.bmp")), std::ios::binary);
        for (int chunk = 0; chunk < 3; ++chunk) {
            out << "chunk" << std::flush;
            EXPECT_EQ(Collect(watch, 250ms), std::vector<std::string>{}) << "handed out half-written";
        }
    }
    // Saved through a temporary name, renamed into place; its own outputs and
    // other files beside it.
    Write(file("cot.bmp.tmp"), "picture");
    std::filesystem::rename(testing::PathOf(file("cot.bmp.tmp")), testing::PathOf(file("cot.bmp")));
    Write(file("cot.bmp.baf"), "slots");
    Write(file("cot.bmp.map.bmp"), "map");
    Write(file("notes.txt"), "text");
    // Seen already in this version: an event for it changes nothing.
    watch.Seen(file("old.bmp"));
    std::ofstream(testing::PathOf(file("old.bmp")), std::ios::binary | std::ios::app);  // opened for writing and closed: an event
    // Saved, then deleted before it settles.
    Write(file("gone.bmp"), "brief");
    std::filesystem::remove(testing::PathOf(file("gone.bmp")));
    EXPECT_EQ(Collect(watch, 400ms), (std::vector<std::string>{file("cot.bmp"), file("slow.bmp")}));

    Write(file("cot.bmp"), "again");  // rewritten: a new version
    EXPECT_EQ(Collect(watch, 400ms), std::vector<std::string>{file("cot.bmp")});
    watch.TryAgain(file("cot.bmp"));  // it changed while read: handed out again, unchanged or not
    EXPECT_EQ(Collect(watch, 400ms), std::vector<std::string>{file("cot.bmp")});
    EXPECT_FALSE(watch.TakeLostEvents());
}

}  // namespace
}  // namespace tintwell
