#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitmap/file_traits.h"
#include "conversion/colour.h"
#include "conversion/picture.h"

namespace tintwell {

// A PNG file whose content cannot be read; what() says what was wrong.
class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputFile;

namespace png_detail {
class Decoder;
}

// The widest PNG read. libspng decodes a row only whole, into buffers of its
// own as long as the row's stored samples (up to 8 bytes a pixel), so rows are
// not read in pieces as a bitmap's are; this bounds what a row costs.
inline constexpr int kMaxPngWidth = 1 << 18;

// A PNG file read row by row from the top, so that memory stays small
// whatever the picture's size; interlaced files, whose rows only come together
// at the last pass, are decoded whole when opened, and refused beyond 16 MiB of
// colours. Ancillary chunks never reach the decoder. Rows wider than
// kMaxPngWidth are refused when opened. Colours are the samples as
// stored: 16-bit channels rounded to 8 bits, grey of 1, 2 and 4 bits widened
// by repeating its bits, palette pictures through their palette. Alpha,
// transparency, gamma, significant bits and colour profiles leave the colours
// as stored: the game shows none of them. What the file says of them, and of
// the program that saved it, is noted in Traits(), from a bounded prefix of
// each chunk; chunks after the pixels are noted once the last row is read.
// Each pixel's opacity is kept beside the colours of a file that is not
// interlaced, for what it tells of wrong colours (ReadOpacity).
class StreamedPng final : public PictureFile {
public:
    // Opens the file and reads its header (and palette). A file that cannot
    // be read raises IoError; anything wrong with its content raises PngError,
    // here or from ReadRow once the broken part is reached; a file that
    // shrinks while being read raises FileChangedError.
    explicit StreamedPng(const std::string& path);
    ~StreamedPng() override;
    StreamedPng(const StreamedPng&) = delete;
    StreamedPng& operator=(const StreamedPng&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Fastest from the top down, in bands of rows decoded at once. A row
    // above those decoded last starts the decoder again from the file's
    // start, keeping a larger band of rows ending at that row, so that
    // reading upwards costs a few passes, not one per row.
    using Picture::ReadRow;
    void ReadRow(int y, int firstColumn, std::span<Colour> piece) override;
    Colour Pixel(int x, int y) override;
    bool ReadOpacity(int y, int firstColumn, std::span<std::uint8_t> piece) override;
    // Raises FileChangedError if the file's size or time differ from when it
    // was opened.
    void ConfirmUnchanged() override;

private:
    void LoadBand(int y);

    std::unique_ptr<InputFile> file_;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<png_detail::Decoder> decoder_;
    std::unique_ptr<PixelBuffer> whole_;  // interlaced files only
    // Rows as the library hands them out, their samples: made colours as
    // they are read, a whole row straight into place.
    std::vector<std::uint8_t> band_;
    std::size_t scanlineBytes_ = 0;
    int bandFirst_ = 0;
    int bandRows_ = 0;
    int nextRow_ = 0;          // the row decoder_ gives next
    int softwareRank_ = 0;     // which of the file's ways of naming its maker traits_ holds
    std::vector<Colour> row_;  // the colours of row rowHeld_, for pieces of it
    int rowHeld_ = -1;
    std::vector<std::uint8_t> opacityRow_;  // for pieces of a row's opacity
};

}  // namespace tintwell
