#pragma once

// Options that take a number, as a user may write it ("1e3" is 1000), each
// refused, when it is, as out of range for its option: CLI11's own checks let
// "nan" through and spell out the range of a double in 309 digits.

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace tintwell::cli {

// The number the whole of `text` writes, in the "C" locale; nothing when it
// writes none. Beyond a double's range it is infinite, out of any range.
std::optional<double> NumberIn(const std::string& text);

// A whole number from least to most, passed on in plain digits.
CLI::Validator WholeNumber(long long least, long long most);

// Any number from least to most; rangeText says the range in the refusal.
CLI::Validator Number(double least, double most, const std::string& rangeText);

}  // namespace tintwell::cli
