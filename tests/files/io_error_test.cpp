#include "files/io_error.h"

#include <gtest/gtest.h>

namespace tintwell {
namespace {

TEST(IoError, TableTexts) {
    EXPECT_STREQ(IoErrorFromCode(100).what(), "Read beyond end of file");
    EXPECT_STREQ(IoErrorFromCode(106).what(), "Invalid numeric input");
    EXPECT_STREQ(IoErrorFromCode(32).what(), "I/O error 32");
}

}  // namespace
}  // namespace tintwell
