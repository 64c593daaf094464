/*
 * Gives bounds-checked access to pixels held in memory; both readers check coordinates first,
 * because Row only does pointer arithmetic.
 */
#include "conversion/picture.h"

#include <algorithm>
#include <string>

namespace tintwell {

PixelBuffer::PixelBuffer(int width, int height)
    : width_(width),
      height_(height),
      pixels_(new Colour[static_cast<std::size_t>(width < 0 ? 0 : width) * (height < 0 ? 0 : height)]) {
    // The allocation above counts a negative side as 0, so it reaches this throw instead of
    // turning into a huge size_t.
    if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
}

void CheckPiece(int width, int height, int y, int firstColumn, std::size_t count) {
    // With firstColumn <= width tested first, the subtraction cannot go negative: at width 10,
    // column 8 allows 2 pixels and column 10 only an empty piece.
    if (y < 0 || y >= height || firstColumn < 0 || firstColumn > width ||
        count > static_cast<std::size_t>(width - firstColumn))
        throw std::out_of_range("row " + std::to_string(y) + " from column " + std::to_string(firstColumn) +
                                " is outside the picture");
}

void PixelBuffer::ReadRow(int y, int firstColumn, std::span<Colour> piece) {
    CheckPiece(width_, height_, y, firstColumn, piece.size());
    std::copy_n(Row(y) + firstColumn, piece.size(), piece.begin());
}

Colour PixelBuffer::Pixel(int x, int y) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_)
        throw std::out_of_range("pixel " + std::to_string(x) + ", " + std::to_string(y) + " is outside the picture");
    return Row(y)[x];
}

}  // namespace tintwell
