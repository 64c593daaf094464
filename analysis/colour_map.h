#pragma once

#include <string>

#include "conversion/picture.h"

namespace tintwell {

// The colour of a wrong pixel in a map.
inline constexpr Colour kMapWrong = Colour::FromRrggbb(0xFF00FF);

// Writes a 24-bit bitmap of the picture's size in which every pixel whose
// colour is not in the palette is kMapWrong and every other pixel is grey,
// its own luminance faded halfway towards white: the wrong pixels stand out
// and the picture can still be recognised. Rows wider than pieceWidth are
// read and written in pieces.
void WriteColourMap(Picture& picture, const std::string& mapPath, const CancelCheck& cancel,
                    int pieceWidth = kRowPiecePixels);

}  // namespace tintwell
