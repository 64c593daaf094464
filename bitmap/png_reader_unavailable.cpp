// StreamedPng in a build without a PNG decoder (-DTINTWELL_PNG=OFF): every
// PNG is refused when opened.
#include "bitmap/png_reader.h"

#include "files/input_file.h"

namespace tintwell {

namespace png_detail {
class Decoder {};
}  // namespace png_detail

StreamedPng::StreamedPng(const std::string&) { throw PngError("PNG pictures cannot be read by this build"); }

StreamedPng::~StreamedPng() = default;

void StreamedPng::ReadRow(int, int, std::span<Colour>) {}

Colour StreamedPng::Pixel(int, int) { return {}; }

void StreamedPng::ConfirmUnchanged() {}

void StreamedPng::LoadBand(int) {}

}  // namespace tintwell
