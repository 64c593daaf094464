#include "window_rules/error_report.h"

#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "files/io_error.h"

namespace tintwell::window_rules {
namespace {

TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstFullStopAndLowerCasedAfterItsFirstLetter) {
    const struct {
        const char* programPath;
        const char* title;
    } cases[] = {
        {"/usr/bin/tintwell", "tintwell"},
        {"/opt/TINTWELL.EXE", "Tintwell"},
        {"/home/ann/ConvertME.v2.bin", "Convertme"},
        {"/srv/tools-1.2/Tool", "Tool"},  // a full stop in a folder does not count
        {"/opt/.hidden", ""},
        {"ÉCOLE.exe", "École"},
        // Windows' folders end in a backslash, and a path may mix both.
        {"C:\\Program Files\\Tintwell\\TINTWELL.EXE", "Tintwell"},
        {"Z:\\srv\\tools-1.2/sub\\Tool.exe", "Tool"},
        // Letters beyond ASCII are lowered too; the first stays as it is.
        {"/opt/ÀÉÎÕÜ.exe", "Àéîõü"},
        {"/opt/ŁÓDŹ", "Łódź"},
        {"/opt/ΑΘΗΝΑ", "Αθηνα"},
        {"/opt/МОСКВА.exe", "Москва"},
        {"/opt/ÉÀ×", "Éà×"},  // × is no letter
    };
    for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.programPath), c.title) << c.programPath;
}

TEST(ApplicationTitle, KeepsBytesThatAreNotUtf8AsTheyAre) {
    EXPECT_EQ(ApplicationTitle("/opt/\xFFTOOL\xC3.exe"), "\xFFtool\xC3");
}

TEST(ErrorReportText, EndsWithAFullStopUnlessTheLastCharacterIsAtMostOne) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"Disk full", "Disk full."},
        {"I/O error 28", "I/O error 28."},
        {"Stopped.", "Stopped."},
        {"Stopped,", "Stopped,"},
        {"Stopped -", "Stopped -"},
        {"Stopped ", "Stopped "},
        {"Stopped?", "Stopped?."},
        {"In /tmp/", "In /tmp/."},  // '/' comes just after '.'
        {"Café", "Café."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorReportText(c.message), c.shown) << c.message;
}

TEST(ErrorReport, TellsEveryKindOfErrorInTheProgramsOwnWords) {
    const struct {
        std::exception_ptr error;
        const char* text;
    } cases[] = {
        {std::make_exception_ptr(std::runtime_error("Disk full")), "Disk full."},
        {std::make_exception_ptr(IoError(5, "File access denied")), "File access denied."},
        // A file another program holds: the command line's friendlier words
        // give way to the table's, by the number alone.
        {std::make_exception_ptr(IoError(32, "In use by another program")), "I/O error 32."},
        {std::make_exception_ptr(OutputError("C:\\p.bmp.baf", IoError(33, "In use by another program"))),
         "I/O error 33."},
        {std::make_exception_ptr(IoError(101, "Disk full")), "Disk full."},
        {std::make_exception_ptr(std::bad_alloc()), "Not enough memory."},
        {std::make_exception_ptr(42), "An unexpected error stopped the command."},
        {nullptr, "An unexpected error stopped the command."},
    };
    for (const auto& c : cases) {
        const ErrorReport report = ErrorReportFor("C:\\Tools\\TINTWELL.EXE", c.error);
        EXPECT_EQ(report.title, "Tintwell");
        EXPECT_EQ(report.text, c.text);
    }
}

}  // namespace
}  // namespace tintwell::window_rules
