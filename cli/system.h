#pragma once

// What tintwell-cli asks of the operating system besides files (those are
// files/system.h's): one file per system, as there. Catching interrupts is
// declared in interrupt.h and lives there too.

#include <string>
#include <vector>

namespace tintwell::cli {

// The arguments after the program's name, in UTF-8: Windows hands them over
// in UTF-16, and main's argv would lose every letter outside the code page.
std::vector<std::string> ArgumentsInUtf8(int argc, char** argv);

// Makes standard output and error show UTF-8 text as such on a console, and
// a write to a closed pipe fail rather than end the process.
void PrepareStandardStreams();

}  // namespace tintwell::cli
