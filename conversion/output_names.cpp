#include "conversion/output_names.h"

#include <algorithm>
#include <cctype>

#include "files/output_file.h"

namespace tintwell {

namespace {

// The suffixes the outputs are named with; recognised from the same ones.
constexpr std::string_view kBafSuffix = ".baf";
constexpr std::string_view kMapSuffix = ".map.bmp";
constexpr std::string_view kFixedSuffix = ".fixed.bmp";
constexpr std::string_view kRenderedSuffix = ".bmp";  // after a .baf's own name

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           std::equal(
               tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
}

std::string Added(std::string_view path, std::string_view suffix) {
    std::string name(path);
    name += suffix;
    return name;
}

}  // namespace

std::string BafPathFor(const std::string& picturePath) { return Added(picturePath, kBafSuffix); }
std::vector<std::string> BafPathsFor(const std::vector<std::string>& picturePaths) {
    std::vector<std::string> bafs;
    bafs.reserve(picturePaths.size());
    for (const auto& picture : picturePaths) bafs.push_back(BafPathFor(picture));
    return bafs;
}
std::string MapPathFor(const std::string& picturePath) { return Added(picturePath, kMapSuffix); }
std::string FixedPathFor(const std::string& picturePath) { return Added(picturePath, kFixedSuffix); }
std::string RenderedPathFor(const std::string& bafPath) { return Added(bafPath, kRenderedSuffix); }

bool IsOwnOutputName(std::string_view name) {
    // A temporary name may have lost its end to the longest name allowed,
    // but never its marker.
    if (name.find(kUnfinishedMarker) != std::string_view::npos) return true;
    const std::string rendered = Added(kBafSuffix, kRenderedSuffix);
    const std::string_view suffixes[] = {kBafSuffix, kMapSuffix, kFixedSuffix, rendered};
    return std::any_of(std::begin(suffixes), std::end(suffixes),
                       [name](std::string_view suffix) { return EndsWithIgnoringCase(name, suffix); });
}

bool IsPictureToWatch(std::string_view name) {
    if (IsOwnOutputName(name)) return false;
    return EndsWithIgnoringCase(name, ".bmp") || EndsWithIgnoringCase(name, ".png");
}

}  // namespace tintwell
