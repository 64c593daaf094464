#pragma once

// RLE8 and RLE4 pixel data. A stream can only be read from its start, and it
// may be tiny while claiming a huge picture, so it is first walked once, which
// checks all of it and notes where each band of rows starts; a band is then
// decoded by walking again from its start.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "conversion/colour.h"
#include "conversion/picture.h"

namespace tintwell::bitmap_detail {

// Where RLE pixel data comes from: bytes in memory, or read from a file a
// window at a time. Offsets count from the first byte of the pixel data.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // The next byte, or false at the end of the data.
    bool Next(std::uint8_t& byte) {
        if (pos_ == end_ && !Refill()) return false;
        byte = *pos_++;
        return true;
    }

    std::uint64_t Offset() const { return windowOffset_ + static_cast<std::uint64_t>(pos_ - window_); }

    // Continues from offset. When that lies behind what is held, the bytes
    // wanted next end at wantedEnd: a reader working backwards keeps the bytes
    // before them too.
    void Seek(std::uint64_t offset, std::uint64_t wantedEnd) {
        if (offset >= windowOffset_ && offset <= windowOffset_ + static_cast<std::uint64_t>(end_ - window_)) {
            pos_ = window_ + (offset - windowOffset_);
            return;
        }
        Load(offset, wantedEnd);
    }

protected:
    // Makes the bytes after the window the window; false when there are none.
    virtual bool Refill() = 0;
    // Makes a window holding offset current, positioned there.
    virtual void Load(std::uint64_t offset, std::uint64_t wantedEnd) = 0;

    const std::uint8_t* window_ = nullptr;
    const std::uint8_t* pos_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint64_t windowOffset_ = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) {
        window_ = pos_ = bytes.data();
        end_ = bytes.data() + bytes.size();
    }

private:
    bool Refill() override { return false; }
    void Load(std::uint64_t, std::uint64_t) override { pos_ = end_; }  // past the end: nothing more
};

// A place in the stream between two instructions: the next instruction's
// offset and the pixel it would draw first (stored rows, bottom first), which
// a delta may have moved anywhere.
struct RleCursor {
    std::uint64_t offset = 0;
    std::uint32_t x = 0;
    std::uint32_t row = 0;
    bool ended = false;  // the stream is over; the remaining pixels take entry 0
};

// Where the pixels of one stored row go: pixels [begin, end) of the row to
// out[0] onwards; none when out is null.
struct RowTarget {
    Colour* out = nullptr;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// The stream checked whole: where each band of rowsPerBand stored rows starts
// (the cursor as the walk first reached that band or beyond).
struct RleIndex {
    std::uint32_t rowsPerBand = 1;
    std::vector<RleCursor> bandStarts;
};

// Walks the whole stream from source's start and refuses it exactly as
// decoding it would, without keeping any pixel.
RleIndex IndexRle(const BitmapLayout& layout, ByteSource& source, std::uint32_t rowsPerBand);

// Decodes stored rows [firstRow, firstRow + rows) into band, row after row,
// each layout.width pixels, walking from the start of the index's band that
// holds firstRow. firstRow must start a band.
void DecodeRleBand(const BitmapLayout& layout, ByteSource& source, const RleIndex& index, std::uint32_t firstRow,
                   std::uint32_t rows, Colour* band);

// Decodes pixels [firstColumn, firstColumn + piece.size()) of stored row
// `row` into piece, walking from cursor: a place in the stream at or before
// the first instruction that draws them (the index's start of the row's band,
// or the cursor a piece of the same row further left was decoded with, which
// it moves on to where the next piece's walk may start).
void DecodeRlePiece(const BitmapLayout& layout, ByteSource& source, RleCursor& cursor, std::uint32_t row,
                    std::uint64_t firstColumn, std::span<Colour> piece);

// Decodes the whole stream from source's start into pixels, which
// IndexRle should have checked, so that a broken stream is refused before the
// picture is allocated.
void DecodeRle(const BitmapLayout& layout, ByteSource& source, PixelBuffer& pixels);

}  // namespace tintwell::bitmap_detail
