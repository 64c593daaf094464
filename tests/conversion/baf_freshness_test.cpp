/*
 * Checks how a .baf is judged against its picture by building each case on disk in a scratch
 * folder and asking FreshnessOfBaf once. A table row says what exists, how large the .baf is and
 * how the two write times differ; the loop makes the files, stamps them and compares the answer.
 * The times are set explicitly, so the results do not hang on how fast the files are written.
 */
#include "conversion/baf_freshness.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// What stands at the .baf's path; Folder and Pipe exist there without being regular files, so a
// good write time must not be enough for them.
enum class Baf { None, File, Folder, Pipe };

#ifdef _WIN32
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

TEST(BafFreshness, OnlyARegularBafOfOneBytePerPixelWrittenAfterItsPictureIsUpToDate) {
    // Read once for the whole table, so that "the same time" gives both files an identical stamp.
    const auto now = std::filesystem::file_time_type::clock::now();
    // The .baf's offset counts from the picture's time, not from now: a picture 3600 s ahead with
    // a .baf 5 s later puts the .baf 3605 s ahead.
    const struct {
        const char* what;
        bool picture;
        std::chrono::seconds pictureAhead;  // of now
        Baf baf;
        std::size_t bafBytes;
        std::chrono::seconds bafLater;  // than the picture
        BafFreshness expected;
    } cases[] = {
        {"no .baf", true, 0s, Baf::None, 0, 0s, BafFreshness::OutOfDate},
        {".baf newer", true, 0s, Baf::File, 6, 5s, BafFreshness::UpToDate},
        {".baf older", true, 0s, Baf::File, 6, -5s, BafFreshness::OutOfDate},
        {"the same time", true, 0s, Baf::File, 6, 0s, BafFreshness::OutOfDate},
        {"no picture", false, 0s, Baf::File, 6, 5s, BafFreshness::OutOfDate},
        // Only a .baf that converting would make again is up to date.
        {"an empty .baf", true, 0s, Baf::File, 0, 5s, BafFreshness::OutOfDate},
        {"a .baf too short", true, 0s, Baf::File, 5, 5s, BafFreshness::OutOfDate},
        {"a .baf too long", true, 0s, Baf::File, 10, 5s, BafFreshness::OutOfDate},
        {"a folder", true, 0s, Baf::Folder, 0, 5s, BafFreshness::OutOfDate},
#ifndef _WIN32
        {"a named pipe", true, 0s, Baf::Pipe, 0, 5s, BafFreshness::OutOfDate},
#endif
        // No .baf can be written later than a picture dated ahead of the clock.
        {"a picture dated ahead", true, 3600s, Baf::File, 6, 5s, BafFreshness::PictureDatedAhead},
        {"a picture dated ahead, no .baf", true, 3600s, Baf::None, 0, 0s, BafFreshness::PictureDatedAhead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string picture = dir.File("cot.bmp");
        const std::string baf = picture + ".baf";
        // One byte is enough of a picture here, as the pixel count is passed to the check
        // separately.
        if (c.picture) {
            testing::WriteBytes(picture, {1});
            std::filesystem::last_write_time(testing::PathOf(picture), now + c.pictureAhead);
        }
        switch (c.baf) {
            case Baf::None: break;
            case Baf::File: testing::WriteBytes(baf, std::vector<std::uint8_t>(c.bafBytes, 0)); break;
            case Baf::Folder: std::filesystem::create_directory(testing::PathOf(baf)); break;
            case Baf::Pipe:
#ifndef _WIN32
                ASSERT_EQ(::mkfifo(baf.c_str(), 0600), 0);
#endif
                break;
        }
        // Windows' C++ library cannot set a folder's time; a folder is out of date whatever its time.
        if (c.baf != Baf::None && !(c.baf == Baf::Folder && kOnWindows))
            std::filesystem::last_write_time(testing::PathOf(baf), now + c.pictureAhead + c.bafLater);
        // With 6 pixels expected, a .baf of 5 or 10 bytes is out of date however new it is.
        EXPECT_EQ(FreshnessOfBaf(picture, 6), c.expected);
    }
}

}  // namespace
}  // namespace tintwell
