#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tintwell::testing {

// A folder's entries, one line each ("x.bmp: picture", "x.bmp.baf -> x.bmp",
// "x.bmp.baf/ (empty)"), naming every file by which of the known contents it
// holds, so that a test can state exactly what must be left. A temporary file
// shows its process number as <pid>, and one holding the start of `whole` says so.
inline std::vector<std::string> DescribeFolder(const std::filesystem::path& folder,
                                               const std::map<std::string, std::vector<std::uint8_t>>& known,
                                               const std::vector<std::uint8_t>& whole) {
    namespace fs = std::filesystem;
    static const std::regex process("unfinished-[0-9]+");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        const std::string shown = std::regex_replace(name, process, "unfinished-<pid>");
        const fs::path path = folder / name;
        if (fs::is_symlink(path)) {
            lines.push_back(shown + " -> " + fs::read_symlink(path).string());
            continue;
        }
        if (fs::is_directory(path)) {
            lines.push_back(shown + "/" + (fs::is_empty(path) ? " (empty)" : " (not empty)"));
            continue;
        }
        const std::vector<std::uint8_t> bytes = ReadBytes(path);
        std::string what = std::to_string(bytes.size()) + " other bytes";
        for (const auto& [label, content] : known)
            if (bytes == content) what = label;
        if (bytes.size() < whole.size() && !bytes.empty() && std::equal(bytes.begin(), bytes.end(), whole.begin()))
            what = "the start of the new .baf";
        lines.push_back(shown + ": " + what);
    }
    return lines;
}

}  // namespace tintwell::testing
