// The Qt forms against the table of expected controls that the Windows
// program's tests check too, so that both programs hold the same numbers.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "qt/ui/About.h"
#include "qt/ui/ColourError.h"
#include "qt/ui/Main.h"
#include "qt/ui/program_forms.h"
#include "tests/qt/support/qt_helpers.h"
#include "tests/support/expected_forms.h"

namespace tintwell {
namespace {

using testing::ExpectedKind;

bool IsOfKind(QWidget& widget, ExpectedKind kind) {
    switch (kind) {
    case ExpectedKind::Button: return qobject_cast<QPushButton*>(&widget) != nullptr;
    case ExpectedKind::GroupBox: return qobject_cast<QGroupBox*>(&widget) != nullptr;
    case ExpectedKind::ProgressBar: return qobject_cast<QProgressBar*>(&widget) != nullptr;
    // A picture: the image box, or a label holding one.
    case ExpectedKind::Image: {
        auto* label = qobject_cast<QLabel*>(&widget);
        return widget.inherits("tintwell::ImageBox") || (label != nullptr && !label->pixmap().isNull());
    }
    // A panel is a frame, whose caption (if any) a label draws.
    case ExpectedKind::Panel: return qobject_cast<QFrame*>(&widget) != nullptr;
    case ExpectedKind::Label: return qobject_cast<QLabel*>(&widget) != nullptr;
    }
    return false;
}

QString CaptionOf(QWidget& widget) {
    if (auto* label = qobject_cast<QLabel*>(&widget)) return label->text();
    if (auto* button = qobject_cast<QPushButton*>(&widget)) return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(&widget)) return box->title();
    return {};
}

TEST(FormTable, EveryControlIsWhereTheSharedTableSaysWithItsCaption) {
    ProgramForms forms;
    TfmMain& main = forms.fmMain();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget* const formsByName[][2] = {
        {&main, main.centralWidget()},  // the form, and the client area its controls are placed in
        {&forms.fmColourError(), &forms.fmColourError()},
        {&forms.AboutBox(), &forms.AboutBox()},
    };
    for (const testing::ExpectedForm& expected : testing::kExpectedForms) {
        QWidget* form = nullptr;
        QWidget* client = nullptr;
        for (const auto& pair : formsByName)
            if (pair[0]->objectName() == QLatin1String(expected.name)) {
                form = pair[0];
                client = pair[1];
            }
        ASSERT_NE(form, nullptr) << expected.name;
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(expected.caption)) << expected.name;
        EXPECT_EQ(client->size(), QSize(expected.clientWidth, expected.clientHeight)) << expected.name;
        for (const testing::ExpectedControl& control : testing::kExpectedControls) {
            if (QLatin1String(control.form) != QLatin1String(expected.name)) continue;
            SCOPED_TRACE(control.name);
            auto* widget = form->findChild<QWidget*>(QString::fromLatin1(control.name));
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(IsOfKind(*widget, control.kind)) << widget->metaObject()->className();
            EXPECT_EQ(CaptionOf(*widget), QString::fromUtf8(control.caption));
            QWidget* parent = QLatin1String(control.parent) == QLatin1String(expected.name)
                                  ? client
                                  : form->findChild<QWidget*>(QString::fromLatin1(control.parent));
            EXPECT_EQ(widget->parentWidget(), parent);
            EXPECT_EQ(widget->pos(), QPoint(control.left, control.top));
            if (!control.sizedByText) EXPECT_EQ(widget->size(), QSize(control.width, control.height));
        }
    }
}

}  // namespace
}  // namespace tintwell
