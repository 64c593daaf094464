// Tintwell's window program: the application object, the three forms, and the
// event loop until the main window closes or Exit is chosen.
#include "qt/platform/application.h"
#include "qt/ui/Main.h"
#include "qt/ui/program_forms.h"

int main(int argc, char* argv[]) {
    tintwell::Application application(argc, argv);
    // Desktops match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTWELL_APP_ID));
    tintwell::ProgramForms forms;
    forms.fmMain().show();
    return tintwell::Application::exec();
}
