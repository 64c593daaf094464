#include "ui/About.h"

#include "ui_About.h"

namespace tintwell {

TAboutBox::TAboutBox() {
    // The generated part builds the controls and binds the handlers; the
    // form keeps only its parts.
    Ui::TAboutBox form;
    form.setupUi(this);
    Panel1 = form.Panel1;
    ProgramIcon = form.ProgramIcon;
    ProductName = form.ProductName;
    Version = form.Version;
    Copyright = form.Copyright;
    Comments = form.Comments;
    OKButton = form.OKButton;
    // A fixed dialog with a system menu and a close box, nothing more.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void TAboutBox::OKButtonClick() { hide(); }

}  // namespace tintwell
