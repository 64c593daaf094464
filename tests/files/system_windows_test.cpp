// The Windows side of the file layer: its error numbers, taken from real
// failures, and names in UTF-8 with letters from outside any code page.
#include <windows.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "files/input_file.h"
#include "files/io_error.h"
#include "files/output_file.h"
#include "files/system.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using testing::PathOf;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(WindowsErrors, TheTableTakesWindowsOwnNumbers) {
    struct Case {
        DWORD systemError;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, 2, "File not found"},
        {ERROR_PATH_NOT_FOUND, 3, "Invalid filename"},
        {ERROR_INVALID_NAME, 3, "Invalid filename"},
        {ERROR_FILENAME_EXCED_RANGE, 3, "Invalid filename"},
        {ERROR_TOO_MANY_OPEN_FILES, 4, "Too many open files"},
        {ERROR_ACCESS_DENIED, 5, "File access denied"},
        {ERROR_WRITE_PROTECT, 5, "File access denied"},
        {ERROR_DISK_FULL, 101, "Disk full"},
        {ERROR_HANDLE_DISK_FULL, 101, "Disk full"},
        // Another program holding the file, said in words with Windows' number.
        {ERROR_SHARING_VIOLATION, 32, "In use by another program"},
        {ERROR_LOCK_VIOLATION, 33, "In use by another program"},
        // Windows numbers the table has no text for keep their own.
        {ERROR_NOT_READY, 21, "I/O error 21"},
    };
    for (const auto& c : cases) {
        const IoError error = IoErrorFromSystem(static_cast<int>(c.systemError));
        EXPECT_EQ(error.Code(), c.code) << c.text;
        EXPECT_STREQ(error.what(), c.text);
    }
    // The numbers the table shares with Windows, as Windows gives them.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, 2u);
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, 3u);
    EXPECT_EQ(ERROR_TOO_MANY_OPEN_FILES, 4u);
    EXPECT_EQ(ERROR_ACCESS_DENIED, 5u);
    EXPECT_EQ(ERROR_DISK_FULL, 112u);
}

void MakeReadOnly(const std::string& path, bool readOnly) {
    const std::wstring wide = PathOf(path).wstring();
    ::SetFileAttributesW(wide.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsErrors, RealFailuresGiveTheTablesNumbers) {
    TempDir dir;
    WriteBytes(dir.File("plain.bmp"), {1, 2});
    WriteBytes(dir.File("held.baf"), {8});
    // Another program holding the file open and sharing it with no one.
    const HANDLE held = ::CreateFileW(PathOf(dir.File("held.baf")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::filesystem::create_directory(dir.Path() / "folder");
    namespace os = files::os;
    struct Case {
        const char* what;
        std::function<void()> action;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"a missing file", [&] { InputFile{dir.File("gone.bmp")}; }, 2, "File not found"},
        {"a missing folder", [&] { InputFile{dir.File("gone\\p.bmp")}; }, 3, "Invalid filename"},
        {"a path through a file", [&] { InputFile{dir.File("plain.bmp\\p.bmp")}; }, 3, "Invalid filename"},
        {"a missing drive's folder", [&] { os::CreateNew("Q:\\nowhere\\p.baf"); }, 3, "Invalid filename"},
        {"a character names cannot hold", [&] { os::CreateNew(dir.File("a<b.baf")); }, 3, "Invalid filename"},
        {"a name that is not UTF-8", [&] { InputFile{dir.File("p") + "\xff.bmp"}; }, 3, "Invalid filename"},
        {"a folder read as a file", [&] { InputFile{dir.File("folder")}; }, 5, "File access denied"},
        {"a device", [&] { InputFile{"NUL"}; }, 5, "File access denied"},
        {"a folder replaced by a file", [&] { os::CheckReplaceable(dir.File("folder")); }, 5, "File access denied"},
        {"a file another handle holds", [&] { os::CheckReplaceable(dir.File("held.baf")); }, 32,
         "In use by another program"},
        {"erasing a missing file", [&] { os::Erase(dir.File("gone.baf")); }, 2, "File not found"},
    };
    for (const auto& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << "no error for " << c.what;
        } catch (const IoError& error) {
            EXPECT_EQ(error.Code(), c.code) << c.what;
            EXPECT_STREQ(error.what(), c.text) << c.what;
        }
    }
    ::CloseHandle(held);
    // Refused before anything was touched.
    EXPECT_EQ(ReadBytes(dir.File("held.baf")), std::vector<std::uint8_t>{8});
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"folder", "held.baf", "plain.bmp"}));
}

// The read-only mark is checked by the file layer itself, since Wine run as
// root, as the tests are here, would let root write the file.
TEST(WindowsErrors, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    WriteBytes(dir.File("kept.baf"), {7});
    MakeReadOnly(dir.File("kept.baf"), true);
    try {
        PendingOutput output(dir.File("kept.baf"));
        ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Code(), 5);
        EXPECT_STREQ(error.what(), "File access denied");
    }
    EXPECT_EQ(ReadBytes(dir.File("kept.baf")), std::vector<std::uint8_t>{7});
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"kept.baf"});
    MakeReadOnly(dir.File("kept.baf"), false);
}

TEST(WindowsNames, NamesOutsideAnyCodePageRoundTrip) {
    TempDir dir;
    // Latin, Greek, CJK and a letter beyond the 16-bit range (a surrogate pair).
    const std::string path = dir.File("Bébé ψ 猫 \xF0\x9F\x90\xA3.baf");
    PendingOutput output(path);
    output.Append(std::vector<std::uint8_t>{1, 2, 3});
    output.Commit();

    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"Bébé ψ 猫 \xF0\x9F\x90\xA3.baf"});
    const InputFile file(path);
    std::vector<std::uint8_t> bytes(4);
    EXPECT_EQ(file.ReadSome(0, bytes), 3u);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3, 0}));
}

}  // namespace
}  // namespace tintwell
