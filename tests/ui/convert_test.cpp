#include <QEvent>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "platform/held_picture.h"
#include "platform/qt_colour.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/temp_dir.h"
#include "ui/ColourError.h"
#include "ui/Main.h"
#include "ui/program_forms.h"

namespace tintwell {
namespace {

using testing::AnswerModal;
using testing::ReadBytes;
using testing::TempDir;

constexpr Colour kBlack = MakeColour(0, 0, 0);
constexpr Colour kWhite = MakeColour(0xFF, 0xFF, 0xFF);
constexpr Colour kDarkRed = MakeColour(0x7B, 0, 0);
constexpr Colour kDarkBlue = MakeColour(0, 0, 0x7B);
// One step from palette slot 253's 0xA600A6.
constexpr Colour kOffPalette = MakeColour(0xA5, 0, 0xA5);

HeldPicture Bitmap(int width, int height, std::initializer_list<Colour> colours) {
    PixelBuffer pixels(width, height);
    std::copy(colours.begin(), colours.end(), pixels.Data());
    return HeldPicture::FromBitmap(std::move(pixels));
}

HeldPicture Filled(int width, int height, Colour colour) {
    PixelBuffer pixels(width, height);
    std::fill_n(pixels.Data(), static_cast<std::size_t>(width) * height, colour);
    return HeldPicture::FromBitmap(std::move(pixels));
}

// What a message box showed before it was closed.
struct Message {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The values the progress bar showed, each time it was painted.
class PaintedValues : public QObject {
public:
    explicit PaintedValues(QProgressBar& bar) : bar_(bar) { bar.installEventFilter(this); }
    std::vector<int> values;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) values.push_back(bar_.value());
        return false;
    }

private:
    QProgressBar& bar_;
};

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }

    // Presses Convert as the user would, through the event loop, so that an
    // error reaches the application's report.
    void PressConvert() { QTest::mouseClick(main.btConvert, Qt::LeftButton); }

    // Presses Convert and reads the message box it shows, then presses OK.
    std::optional<Message> ConvertShowingMessage() {
        Message message;
        const bool shown = AnswerModal([&] { PressConvert(); }, [&](QWidget& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            message = {box->windowTitle(), box->text(), box->icon()};
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        if (!shown) return std::nullopt;
        return message;
    }

    void ExpectReadyForTheNextConversion() {
        EXPECT_TRUE(main.btConvert->isEnabled());
        EXPECT_EQ(main.ProgressBar->value(), 0);
    }

    ProgramForms forms;
    TfmMain& main = forms.fmMain();
    TempDir dir;
};

TEST_F(ConvertTest, RefusesWithoutAPictureAndItsName) {
    const struct {
        const char* state;
        std::function<void()> set;
    } states[] = {
        {"nothing opened yet", [] {}},
        {"an empty picture", [&] { main.AcceptOpenedPicture(HeldPicture(), QString::fromStdString(dir.File("a.bmp"))); }},
        {"a picture whose name is gone", [&] { main.AcceptOpenedPicture(Filled(2, 2, kWhite), QString()); }},
    };
    for (const auto& state : states) {
        state.set();
        const std::optional<Message> message = ConvertShowingMessage();
        ASSERT_TRUE(message) << state.state;
        EXPECT_EQ(message->title, QStringLiteral("Error"));
        EXPECT_EQ(message->text, QStringLiteral("No Bitmap Loaded"));
        EXPECT_EQ(message->icon, QMessageBox::Critical);
        ExpectReadyForTheNextConversion();
        EXPECT_TRUE(dir.Listing().empty()) << state.state;
    }
}

TEST_F(ConvertTest, WritesTheBafShowingProgressAndEndsReadyForTheNext) {
    const std::string source = dir.File("cot.bmp");
    main.AcceptOpenedPicture(Bitmap(2, 3, {kBlack, kWhite, kDarkRed, kDarkBlue, kWhite, kBlack}),
                             QString::fromStdString(source));
    PaintedValues painted(*main.ProgressBar);

    // Twice: the second run replaces the first one's file.
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(AnswerModal([&] { PressConvert(); }, [](QWidget&) {})) << "no dialog after a good run";
        EXPECT_EQ(ReadBytes(source + ".baf"), (std::vector<std::uint8_t>{0, 66, 1, 4, 66, 0}));
        ExpectReadyForTheNextConversion();
    }
    // Painted while the run held the event loop, not only afterwards.
    EXPECT_NE(std::find(painted.values.begin(), painted.values.end(), 50), painted.values.end());
    EXPECT_NE(std::find(painted.values.begin(), painted.values.end(), 100), painted.values.end());
}

TEST_F(ConvertTest, AColourErrorFillsTheDialogWithTheFirstBadPixelAndLeavesNoFile) {
    PixelBuffer pixels(8, 4);
    std::fill_n(pixels.Data(), 32, kWhite);
    pixels.Row(2)[5] = kOffPalette;
    pixels.Row(3)[7] = MakeColour(1, 2, 3);  // a later bad pixel, never reported
    const std::string source = dir.File("cot.bmp");
    main.AcceptOpenedPicture(HeldPicture::FromBitmap(std::move(pixels)), QString::fromStdString(source));

    TfmColourError& colourError = forms.fmColourError();
    QString x, y;
    QRgb sample = 0;
    const bool shown = AnswerModal([&] { PressConvert(); }, [&](QWidget& dialog) {
        ASSERT_EQ(&dialog, &colourError);
        x = colourError.lblErrorXPos->text();
        y = colourError.lblErrorYPos->text();
        // Inside the bevel, away from the caption.
        sample = testing::ShownColour(*colourError.pnlSampleColour, QPoint(3, 3));
        QTest::mouseClick(colourError.btErrorOK, Qt::LeftButton);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(x, QStringLiteral("X Position : 5"));
    EXPECT_EQ(y, QStringLiteral("Y Position : 2"));
    EXPECT_EQ(ColourFromRgb(sample), kOffPalette);
    EXPECT_FALSE(colourError.isVisible());
    EXPECT_TRUE(dir.Listing().empty());
    ExpectReadyForTheNextConversion();
}

TEST_F(ConvertTest, ARunErrorGoesToTheErrorReportAndTheButtonComesBack) {
    testing::WriteBytes(dir.File("notes.txt"), {1});
    const struct {
        const char* what;
        std::function<HeldPicture()> picture;
        std::string path;
        const char* report;
    } cases[] = {
        {"an icon", [] { QImage icon(4, 4, QImage::Format_ARGB32); icon.fill(Qt::blue);
                         return HeldPicture::ShowOnly(icon); },
         dir.File("cot.ico"), "Can only modify an image if it contains a bitmap."},
        {"a folder that is a file", [] { return Filled(2, 2, kWhite); }, dir.File("notes.txt/cot.bmp"),
         "Invalid filename."},
    };
    for (const auto& c : cases) {
        main.AcceptOpenedPicture(c.picture(), QString::fromStdString(c.path));
        const std::optional<Message> message = ConvertShowingMessage();
        ASSERT_TRUE(message) << c.what;
        EXPECT_EQ(message->title, QStringLiteral("ui_tests"));
        EXPECT_EQ(message->text, QString::fromUtf8(c.report));
        EXPECT_EQ(message->icon, QMessageBox::Critical);
        ExpectReadyForTheNextConversion();
        EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"notes.txt"})) << c.what;
    }
}

}  // namespace
}  // namespace tintwell
