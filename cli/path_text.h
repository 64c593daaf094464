#pragma once

#include <string>

namespace tintwell::cli {

// A path, an argument or a message holding either, as tintwell-cli prints it,
// so that no name can forge or split an output line or steer a terminal:
// control characters become C escapes (\n, \t, \r, \x1b), the C1 controls of
// Unicode too (\u0085, \u009b), as does every byte that is not part of valid
// UTF-8 (\x9b), and backslashes are doubled (\\). Other UTF-8 is printed as it
// is. On Windows, where a backslash separates folders and no name can hold
// one, backslashes are printed as they are.
std::string ShownPath(const std::string& path);

}  // namespace tintwell::cli
