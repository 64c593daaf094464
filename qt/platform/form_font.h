#pragma once

#include <QString>
#include <QStringList>

namespace tintwell {

// The forms were laid out in "MS Sans Serif" at 11 pixels, which Linux
// desktops do not have. Its stand-ins, closest first: measured against the
// forms' label widths, FreeSans (Debian's fonts-freefont-ttf) comes within
// 5 % on average and at most a pixel wider; DejaVu Sans, the desktop's usual
// sans-serif, runs 6 to 16 % wider and is the fallback.
inline const QString kFormFontFamily = QStringLiteral("MS Sans Serif");
inline const QStringList kFormFontStandIns = {QStringLiteral("FreeSans"), QStringLiteral("DejaVu Sans")};

// Has the forms' font drawn in the first stand-in that is installed, where
// the font itself is not.
void SubstituteFormFont();

}  // namespace tintwell
