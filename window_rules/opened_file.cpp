#include "window_rules/opened_file.h"

#include "window_rules/main_window.h"

namespace tintwell::window_rules {

std::string ChangedSinceOpenedMessage(const std::string& path) {
    return FileNamePart(path) + " has changed since it was opened; open it again";
}

bool StillTheFileOpened(const std::optional<files::os::FileFacts>& opened,
                        const std::optional<files::os::FileFacts>& now) {
    return opened && now && now->SameVersionAs(*opened);
}

void ConfirmStillTheFileOpened(const std::string& path, const std::optional<files::os::FileFacts>& opened) {
    if (!StillTheFileOpened(opened, files::os::FactsOfNamed(path)))
        throw PictureChangedError(ChangedSinceOpenedMessage(path));
}

}  // namespace tintwell::window_rules
