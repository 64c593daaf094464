// Tintwell's window program: the application object, the three forms, and the
// event loop until the main window closes or Exit is chosen.
#include "platform/application.h"
#include "ui/Main.h"
#include "ui/program_forms.h"

int main(int argc, char* argv[]) {
    tintwell::Application application(argc, argv);
    tintwell::ProgramForms forms;
    forms.fmMain().show();
    return tintwell::Application::exec();
}
