#include "qt/ui/program_forms.h"

#include <QApplication>
#include <QIcon>

#include "qt/ui/About.h"
#include "qt/ui/ColourError.h"
#include "qt/ui/Main.h"

// The pictures are compiled into this static library, whose resource
// registration the linker would drop unless something calls it. Qt's macro
// works only outside a namespace.
static void RegisterProgramResources() { Q_INIT_RESOURCE(tintwell); }

namespace tintwell {

ProgramForms::ProgramForms() {
    RegisterProgramResources();
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/tintwell/tintwell-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    fmMain_ = std::make_unique<TfmMain>(*this);
    fmColourError_ = std::make_unique<TfmColourError>();
    aboutBox_ = std::make_unique<TAboutBox>();
}

ProgramForms::~ProgramForms() = default;

}  // namespace tintwell
