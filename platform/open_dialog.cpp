#include "platform/open_dialog.h"

namespace tintwell {

OpenDialog::OpenDialog(QWidget* parent) : QFileDialog(parent) {
    // Qt's own dialog: the same on every desktop, and one a test can fill in.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
}

}  // namespace tintwell
