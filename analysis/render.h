#pragma once

#include <stdexcept>
#include <string>

#include "conversion/baf_reader.h"
#include "conversion/picture.h"

namespace tintwell {

// A .baf that cannot be a picture of the width asked for.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises RenderError for a width that no picture has.
void CheckRenderWidth(int width);

// Writes outPath, an 8-bit bitmap of the Babyz colours `width` pixels wide
// whose pixels are the .baf's slots. Raises RenderError for a .baf that is not
// whole rows of that width, or too large for a bitmap file, and writes nothing
// unless it succeeds. Rows wider than pieceWidth are read and written in pieces.
void WriteRenderedBaf(BafReader& baf, int width, const std::string& outPath, const CancelCheck& cancel,
                      int pieceWidth = kRowPiecePixels);

}  // namespace tintwell
