#include "cli/pictures_given.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "bitmap/picture_kind.h"
#include "cli/messages.h"
#include "cli/path_text.h"
#include "conversion/output_names.h"
#include "files/io_error.h"
#include "files/picture_watch.h"
#include "files/system.h"
#include "files/utf8_path.h"

namespace tintwell::cli {

namespace {

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(files::PathFromUtf8(path), error);
}

bool IsConvertible(const std::string& path) {
    const PictureKind kind = PictureKindOf(path);
    return kind == PictureKind::Bitmap || kind == PictureKind::Png;
}

// Notes each file taken, by what it is; a name that leads to none is always
// new, for its error to be told.
class Once {
public:
    bool First(const std::string& path) { return First(files::os::FactsOfNamed(path)); }
    bool First(const std::optional<files::os::FileFacts>& facts) {
        // A set, as a folder may hold a hundred thousand pictures.
        return !facts || seen_.emplace(facts->volume, facts->number).second;
    }

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;
};

}  // namespace

PicturesGiven PicturesMeant(const std::vector<std::string>& paths, bool onlyPictures) {
    // A name that is a picture's is taken for a file without asking the
    // system (a folder named so is refused as a picture, as watch leaves it
    // alone), so that a long list of pictures costs nothing here.
    std::vector<bool> folder(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        folder[i] = PictureKindOf(paths[i]) == PictureKind::Unknown && IsFolder(paths[i]);
    PicturesGiven given;
    if (!onlyPictures && std::find(folder.begin(), folder.end(), true) == folder.end()) {
        given.pictures = paths;
        return given;
    }
    Once once;
    // A picture named outright is the command's to look at, wherever it
    // stands: noted first, so that no folder before it takes it as well.
    if (!onlyPictures)
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (!folder[i]) once.First(paths[i]);
    const auto take = [&](const std::string& picture) {
        if (once.First(picture)) given.pictures.push_back(picture);
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        if (!folder[i] && !onlyPictures) {
            // Named twice on purpose, it is looked at twice.
            given.pictures.push_back(path);
            continue;
        }
        if (!folder[i]) {
            const auto facts = files::os::FactsOfNamed(path);
            if (!facts) {
                given.problems.push_back(ShownPath(path) + ": " + IoErrorFromCode(kFileNotFoundCode).Reason());
            } else if (!IsConvertible(path)) {
                given.notes.push_back(ShownPath(path) + ": " + kNotAPictureText);
            } else if (once.First(facts)) {
                given.pictures.push_back(path);
            }
            continue;
        }
        try {
            std::size_t folders = 0;
            const auto inside = WatchedFilesIn(path, IsPictureToWatch, &folders);
            if (inside.empty()) given.problems.push_back(ShownPath(path) + ": " + kNoPictureInFolderText);
            if (folders > 0) given.notes.push_back(ShownPath(path) + ": " + FoldersLeftAloneText(folders));
            std::for_each(inside.begin(), inside.end(), take);
        } catch (const IoError& e) {
            given.problems.push_back(ShownPath(path) + ": " + ShownPath(e.Reason()));
        }
    }
    return given;
}

}  // namespace tintwell::cli
