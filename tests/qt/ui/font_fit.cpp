// Not a test: prints how wide the forms' captions come out at 11 pixels in
// each font that might stand in for "MS Sans Serif", against the widths the
// forms give their labels (which were measured in that font). The closest
// installed font is the first of kFormFontStandIns.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <cmath>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const struct {
        const char* caption;
        bool bold;
        int width;
    } labels[] = {
        {"Width", true, 34},
        {"Height", true, 38},
        {"0", false, 6},
        {"Invalid Babyz colour found at :", false, 143},
        {"X Position :", false, 53},
        {"Product Name : Tintwell", false, 134},
        {"Version : 1.0", false, 59},
    };
    std::printf("%-16s", "font");
    for (const auto& label : labels) std::printf(" %9.9s", label.caption);
    std::printf("  mean off  widest over\n%-16s", "forms");
    for (const auto& label : labels) std::printf(" %9d", label.width);
    std::printf("\n");
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Arimo", "FreeSans", "Nimbus Sans", "Noto Sans"}) {
        if (!QFontDatabase::hasFamily(QString::fromUtf8(family))) {
            std::printf("%-16s not installed\n", family);
            continue;
        }
        double off = 0;
        int over = -1000;
        std::printf("%-16s", family);
        for (const auto& label : labels) {
            QFont font(QString::fromUtf8(family));
            font.setPixelSize(11);
            font.setBold(label.bold);
            const int width = QFontMetrics(font).horizontalAdvance(QString::fromUtf8(label.caption));
            std::printf(" %9d", width);
            off += std::abs(width - label.width) / static_cast<double>(label.width);
            over = std::max(over, width - label.width);
        }
        std::printf("  %7.1f %%  %+5d px\n", 100 * off / std::size(labels), over);
    }
    return 0;
}
