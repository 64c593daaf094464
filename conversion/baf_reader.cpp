/*
 * Serves pieces of rows from one cached band, loading it again only when the wanted row lies
 * outside it. SetWidth comes before Row: it sets the row length that turns row numbers into file
 * offsets, and empties the band. Rows longer than a band bypass the cache.
 */
#include "conversion/baf_reader.h"

#include <algorithm>

namespace tintwell {

void BafReader::SetWidth(int width) {
    width_ = static_cast<std::size_t>(width);
    // The width must be above zero, as it divides here. A width of 1000 gives 1048 rows.
    bandRows_ = std::max<std::size_t>(1, kBandBytes / width_);
    band_.clear();
}

void BafReader::Row(int y, int firstColumn, std::span<std::uint8_t> piece) {
    const auto wanted = static_cast<std::size_t>(y);
    const auto first = static_cast<std::size_t>(firstColumn);
    if (width_ > kBandBytes) {
        if (file_.ReadSome(static_cast<std::uint64_t>(wanted) * width_ + first, piece) != piece.size())
            throw FileChangedError();
        return;
    }
    if (band_.empty() || wanted < first_ || wanted >= first_ + band_.size() / width_) {
        // Reading down, the band starts at this row; reading up, it ends there.
        const bool up = !band_.empty() && wanted < first_;
        // Counting the wanted row even past the file's end makes the read fall short and raise.
        const std::size_t rowsInFile = std::max<std::size_t>(wanted + 1, file_.Size() / width_);
        // With 1048 rows to a band, going up to row 2000 loads rows 953 to 2000.
        first_ = !up ? wanted : wanted + 1 >= bandRows_ ? wanted + 1 - bandRows_ : 0;
        band_.resize((std::min(first_ + bandRows_, rowsInFile) - first_) * width_);
        if (file_.ReadSome(static_cast<std::uint64_t>(first_) * width_, band_) != band_.size())
            throw FileChangedError();  // it shrank since it was opened
    }
    std::copy_n(band_.begin() + static_cast<std::ptrdiff_t>((wanted - first_) * width_ + first), piece.size(),
                piece.begin());
}

}  // namespace tintwell
