#pragma once

// Where CLI11 would read the arguments otherwise than a user means them, or
// would say too little: the arguments are put right before parsing, and a
// refusal is explained after it.

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tintwell::cli {

// CLI11 takes "-1" after an option for an option of its own: a number that
// starts with "-" is joined to the option before it ("--limit=-1") when that
// option is one of `numberOptions`, so that it is told as out of range for it.
std::vector<std::string> WithNegativeNumbersJoined(const std::vector<const CLI::Option*>& numberOptions,
                                                   const std::vector<std::string>& arguments);

// The first argument before "--" that starts with "-" but is no option of the
// program or of any command, and looks like a file's name: one dash, or a dot
// or slash in it ("--bogus" is more likely a mistyped option). Empty if none.
std::string DashedName(const CLI::App& app, const std::vector<std::string>& arguments);

}  // namespace tintwell::cli
