// How the POSIX side of the file layer reads the system's error numbers.
#include <cerrno>

#include <gtest/gtest.h>

#include "files/io_error.h"

namespace tintwell {
namespace {

TEST(IoError, TranslatesTheConditionsTheTableNames) {
    struct Case {
        int systemError;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {ENOENT, 2, "File not found"},
        {ENOTDIR, 3, "Invalid filename"},
        {ENAMETOOLONG, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"},
        {ENFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"},
        {EPERM, 5, "File access denied"},
        {EROFS, 5, "File access denied"},
        {EISDIR, 5, "File access denied"},
        {ENOSPC, 101, "Disk full"},
        {EDQUOT, 101, "Disk full"},
        {EFBIG, 101, "Disk full"},  // past the file-size limit: the file can grow no more
        // errno numbers that happen to equal table numbers keep their own meaning
        {EIO, EIO, "I/O error 5"},
        {ESPIPE, ESPIPE, "I/O error 29"},
        {ENETDOWN, ENETDOWN, "I/O error 100"},
    };
    for (const auto& c : cases) {
        const IoError error = IoErrorFromSystem(c.systemError);
        EXPECT_EQ(error.Code(), c.code) << c.text;
        EXPECT_STREQ(error.what(), c.text);
    }
    // The table's text names only a kind; the real reason goes with it.
    EXPECT_EQ(IoErrorFromSystem(EISDIR).Reason(), "Is a folder");
    EXPECT_EQ(IoErrorFromSystem(EACCES).Reason(), "File access denied");
}

}  // namespace
}  // namespace tintwell
