#pragma once

#include <string>

#include "conversion/picture.h"

namespace tintwell::cli {

// Where the map of a picture's wrong pixels goes: beside the picture.
std::string MapPathFor(const std::string& picturePath);

// Writes a 24-bit bitmap of the picture's size in which every pixel whose
// colour is not in the palette is FF00FF and every other pixel is grey, its
// own luminance faded halfway towards white: the wrong pixels stand out and
// the picture can still be recognised.
void WriteColourMap(Picture& picture, const std::string& mapPath);

}  // namespace tintwell::cli
