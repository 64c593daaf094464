#include "qt/platform/form_font.h"

#include <QFont>

namespace tintwell {

void SubstituteFormFont() { QFont::insertSubstitutions(kFormFontFamily, kFormFontStandIns); }

}  // namespace tintwell
