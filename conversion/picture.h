#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "conversion/colour.h"

namespace tintwell {

// Raised by a picture that cannot give its pixels (an icon, say).
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the conversion run reads: a size and the colours of its pixels, rows
// numbered from the top as the picture is displayed.
class Picture {
public:
    virtual ~Picture() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // The colours of the first row.size() pixels of row y. A whole row per call
    // keeps the per-pixel cost down to the palette lookup.
    virtual void ReadRow(int y, std::span<Colour> row) = 0;

    virtual Colour Pixel(int x, int y) = 0;

    // Raises if the rows read may not all come from one picture: one streamed
    // from a file that changed meanwhile. Called once every row has been read,
    // before anything made from them is kept. A picture in memory cannot change.
    virtual void ConfirmUnchanged() {}
};

// Called before each row by work that reads a whole picture or file; it
// stops the work by throwing (the command line's Ctrl-C), and the work's
// clean-up then runs as for any error. Empty: the work cannot be stopped.
using CancelCheck = std::function<void()>;

// A picture held whole in memory, rows top first with no padding.
class PixelBuffer final : public Picture {
public:
    PixelBuffer() = default;
    // The pixels are left uninitialised: whoever makes the buffer fills it.
    PixelBuffer(int width, int height);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void ReadRow(int y, std::span<Colour> row) override;
    Colour Pixel(int x, int y) override;

    Colour* Row(int y) { return pixels_.get() + static_cast<std::size_t>(y) * width_; }
    const Colour* Row(int y) const { return pixels_.get() + static_cast<std::size_t>(y) * width_; }
    Colour* Data() { return pixels_.get(); }
    const Colour* Data() const { return pixels_.get(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<Colour[]> pixels_;
};

}  // namespace tintwell
