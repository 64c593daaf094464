#pragma once

#include <string>

namespace tintwell::cli {

// A path as tintwell-cli prints it: control characters and backslashes become
// C escapes (\n, \t, \r, \\, \x1b), so that a name can never forge or split an
// output line. Other bytes, UTF-8 included, are printed as they are. On
// Windows, where a backslash separates folders and no name can hold one or a
// control character, backslashes are printed as they are.
std::string ShownPath(const std::string& path);

}  // namespace tintwell::cli
