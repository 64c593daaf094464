#pragma once

#include <exception>
#include <string>

namespace tintwell {

// What an unknown error says: only our own code throws, and always a
// std::exception, so anything else is a fault worth reporting rather than
// dying of.
inline constexpr const char* kUnknownErrorText = "An unexpected error stopped the command";
inline constexpr const char* kOutOfMemoryText = "Not enough memory";

// The text an error is told with, wherever it is caught: our own exceptions
// carry the program's words; running out of memory and anything unknown get
// the texts above.
std::string ErrorText(const std::exception_ptr& error);

// The same for the exception being handled; call it only from a catch block.
inline std::string CurrentErrorText() { return ErrorText(std::current_exception()); }

}  // namespace tintwell
