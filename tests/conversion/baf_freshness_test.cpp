#include "conversion/baf_freshness.h"

#include <chrono>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

TEST(BafFreshness, OnlyABafWrittenAfterItsPictureIsUpToDate) {
    const auto now = std::filesystem::file_time_type::clock::now();
    const struct {
        const char* what;
        bool picture;
        std::optional<std::chrono::seconds> bafLater;  // nothing: no .baf
        bool upToDate;
    } cases[] = {
        {"no .baf", true, std::nullopt, false},
        {".baf newer", true, 5s, true},
        {".baf older", true, -5s, false},
        {"the same time", true, 0s, false},
        {"no picture", false, 5s, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string picture = dir.File("cot.bmp");
        if (c.picture) {
            testing::WriteBytes(picture, {1});
            std::filesystem::last_write_time(testing::PathOf(picture), now);
        }
        if (c.bafLater) {
            testing::WriteBytes(picture + ".baf", {0});
            std::filesystem::last_write_time(testing::PathOf(picture + ".baf"), now + *c.bafLater);
        }
        EXPECT_EQ(BafIsUpToDate(picture), c.upToDate) << c.what;
    }
}

}  // namespace
}  // namespace tintwell
