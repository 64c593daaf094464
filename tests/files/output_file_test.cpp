#include "files/output_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

enum class Ending { Committed, Discarded, Abandoned };

TEST(PendingOutput, LeavesAFileOnlyWhenCommitted) {
    struct Case {
        bool beside;
        Ending ending;
        std::vector<std::string> listing;
        std::vector<std::uint8_t> content;  // of out.baf afterwards
    };
    const Case cases[] = {
        // Straight under the name: the old file is gone as soon as writing starts.
        {false, Ending::Committed, {"out.baf"}, {7, 8, 9}},
        {false, Ending::Discarded, {}, {}},
        {false, Ending::Abandoned, {}, {}},
        // Beside it: the old file stays until the new one is complete.
        {true, Ending::Committed, {"out.baf"}, {7, 8, 9}},
        {true, Ending::Discarded, {"out.baf"}, {1, 2}},
        {true, Ending::Abandoned, {"out.baf"}, {1, 2}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("out.baf");
        WriteBytes(path, {1, 2});
        {
            PendingOutput output = c.beside ? PendingOutput::Beside(path) : PendingOutput::AtName(path);
            output.Append(std::vector<std::uint8_t>{7, 8, 9});
            if (c.ending == Ending::Committed) output.Commit();
            if (c.ending == Ending::Discarded) output.Discard();
        }
        const std::string what = std::string(c.beside ? "beside, " : "at the name, ") +
                                 std::to_string(static_cast<int>(c.ending));
        EXPECT_EQ(dir.Listing(), c.listing) << what;
        if (!c.listing.empty()) EXPECT_EQ(ReadBytes(path), c.content) << what;
    }
}

TEST(PendingOutput, WritesMoreThanItsBufferHoldsInOrder) {
    TempDir dir;
    std::vector<std::uint8_t> bytes(3 * (1 << 20) + 17);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    PendingOutput output = PendingOutput::Beside(dir.File("big"));
    for (std::size_t at = 0; at < bytes.size(); at += 100'003)
        output.Append(std::span(bytes).subspan(at, std::min<std::size_t>(100'003, bytes.size() - at)));
    output.Commit();
    EXPECT_EQ(ReadBytes(dir.File("big")), bytes);
}

}  // namespace
}  // namespace tintwell
