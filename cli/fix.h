#pragma once

#include <string>

#include "cli/batch.h"
#include "files/input_file.h"

namespace tintwell::cli {

// Plans the repair of the picture (see analysis/fix_plan.h) and writes it to
// outPath unless some colour is too far from the palette. Tells each replaced
// colour; writes nothing and tells the colours instead when one is farther
// than maxDistance from every palette colour, and nothing for a picture that
// needs no repair.
void FixOne(const std::string& picturePath, const std::string& outPath, double maxDistance, Report& report);

// Raises an error naming outPath if it is the very file `input` is reading:
// the new file would be renamed over it.
void RefuseOutputOver(const InputFile& input, const std::string& outPath);

}  // namespace tintwell::cli
