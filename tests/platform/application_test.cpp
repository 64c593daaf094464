/*
 * Checks the program's title and error wording as plain text tables, then lets a real button's
 * click handler throw and reads the message box that results. The first two tests need no window,
 * as they compare returned strings. The last goes through Qt's own click delivery, so the
 * exception has to be caught somewhere between the handler and the test.
 */
#include "platform/application.h"

#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/qt_helpers.h"

namespace tintwell {
namespace {

using testing::AnswerModal;

// For "ConvertME.v2.bin" the cut at the first full stop leaves "ConvertME", and lower-casing all
// but the first letter gives "Convertme". A name that begins with a full stop leaves nothing. The
// first letter keeps the case it had, and letters outside ASCII are lowered too.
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.programPath)), QString::fromUtf8(c.title)) << c.programPath;
}

// The last character is compared by its code: space, comma and hyphen come before the full stop,
// so nothing is added after them, while '?' comes later and gets one. An empty message stays
// empty.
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
    for (const auto& c : cases)
        EXPECT_EQ(ErrorReportText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

TEST(StandardErrorReport, ShowsWhatAHandlerThrewAndTheProgramCarriesOn) {
    const struct {
        std::function<void()> fault;
        const char* text;
    } cases[] = {
        {[] { throw std::runtime_error("Disk full"); }, "Disk full."},
        {[] { throw 42; }, "An unexpected error stopped the command."},
    };
    QPushButton button(QStringLiteral("Go"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // Captured by reference, so one connection serves both cases. It must be set before each
    // click, since calling an empty function would throw an error of its own.
    std::function<void()> fault;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        fault();
    });

    for (const auto& c : cases) {
        fault = c.fault;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        qsizetype buttons = 0;
        // The box's values are copied out while it is still open, before OK is pressed.
        const bool shown = AnswerModal([&] { QTest::mouseClick(&button, Qt::LeftButton); }, [&](QWidget& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        ASSERT_TRUE(shown) << c.text;
        EXPECT_EQ(title, QStringLiteral("platform_tests"));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(icon, QMessageBox::Critical);
        EXPECT_EQ(buttons, 1);
    }
    // The second click counts only if the button still works after the first exception.
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace tintwell
