#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tintwell {

// Outputs that are the same file (the same name twice, spelt differently as
// Windows allows, or the same folder by another path or link) go to one
// group, by their index in `outputs`, so that a batch runs them one after the
// other, never at once. Only outputs of the same name can be one file, so the
// folders are asked about only then: a folder of distinct names costs no
// system call. Names are compared as the system compares them, and with ASCII
// letters folded too, since some file systems do; any other difference in
// case just makes one more folder look.
std::vector<std::vector<std::size_t>> GroupsByOutput(const std::vector<std::string>& outputs);

}  // namespace tintwell
