#include <gtest/gtest.h>

#include "tests/support/qt_helpers.h"
#include "ui/About.h"
#include "ui/ColourError.h"
#include "ui/Main.h"
#include "ui/program_forms.h"

namespace tintwell {
namespace {

using testing::AnswerModal;
using testing::IsCentredOnScreen;
using testing::PressKey;

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        forms.fmMain().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&forms.fmMain()));
    }

    ProgramForms forms;
};

TEST_F(DialogsTest, AboutIsCentredAtEveryShowingAndEnterOrTheCloseBoxCloseIt) {
    TAboutBox& about = forms.AboutBox();
    const auto showAbout = [&] { forms.fmMain().About1->trigger(); };

    ASSERT_TRUE(AnswerModal(showAbout, [&](QWidget& dialog) {
        ASSERT_EQ(&dialog, &about);
        EXPECT_TRUE(IsCentredOnScreen(about));
        EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
        about.move(10, 20);
        PressKey(about, Qt::Key_Return);
        EXPECT_FALSE(about.isVisible());
    }));
    EXPECT_EQ(about.result(), QDialog::Accepted);

    ASSERT_TRUE(AnswerModal(showAbout, [&](QWidget&) {
        EXPECT_TRUE(IsCentredOnScreen(about)) << "moved to " << about.x() << ", " << about.y();
        about.close();
        EXPECT_FALSE(about.isVisible());
    }));
}

TEST_F(DialogsTest, ColourErrorIsCentredOnceKeepsWhereItWasMovedAndIgnoresEsc) {
    TfmColourError& colourError = forms.fmColourError();
    const auto showColourError = [&] { colourError.exec(); };
    const Qt::WindowFlags flags = colourError.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));

    ASSERT_TRUE(AnswerModal(showColourError, [&](QWidget& dialog) {
        ASSERT_EQ(&dialog, &colourError);
        EXPECT_TRUE(IsCentredOnScreen(colourError));
        EXPECT_EQ(colourError.focusWidget(), colourError.btErrorOK);
        PressKey(colourError, Qt::Key_Escape);
        EXPECT_TRUE(colourError.isVisible()) << "Esc closed it";
        colourError.move(30, 40);
        PressKey(colourError, Qt::Key_Space);
        EXPECT_FALSE(colourError.isVisible());
    }));
    EXPECT_EQ(colourError.result(), QDialog::Accepted);

    ASSERT_TRUE(AnswerModal(showColourError, [&](QWidget&) {
        EXPECT_EQ(colourError.pos(), QPoint(30, 40));
        PressKey(colourError, Qt::Key_Return);
        EXPECT_FALSE(colourError.isVisible());
    }));
}

}  // namespace
}  // namespace tintwell
