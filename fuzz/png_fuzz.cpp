// The PNG reader (libspng through StreamedPng) against Debian's libpng
// decoding the same bytes: both must refuse, or both accept with every 8-bit
// colour equal after this program's widening rules, which are applied here
// to libpng's raw samples independently of the reader. The reader's rows are
// read from the top, from the bottom and pixel by pixel; each row's opacity
// from the top, whole and its right part, which must agree, and with the
// traits' word on translucency.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap/bitmap_reader.h"
#include "bitmap/png_reader.h"
#include "files/io_error.h"
#include "fuzz/scratch_file.h"

namespace {

using tintwell::Colour;
using tintwell::fuzz::Finding;

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "truncated");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// The bytes with their ancillary chunks left out, as the reader leaves them
// out before its decoder sees them: libpng would otherwise cache some of them.
std::vector<std::uint8_t> CriticalChunksOnly(const std::uint8_t* data, std::size_t size) {
    std::size_t at = std::min<std::size_t>(size, 8);
    std::vector<std::uint8_t> out(data, data + at);
    while (at + 8 <= size) {
        const std::uint32_t length = std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
                                     std::uint32_t{data[at + 2]} << 8 | data[at + 3];
        if ((data[at + 4] & 0x20) == 0 || length > 0x7FFFFFFFu) break;
        at += std::size_t{length} + 12;
    }
    while (at + 8 <= size) {
        const std::uint32_t length = std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
                                     std::uint32_t{data[at + 2]} << 8 | data[at + 3];
        const std::size_t end = std::min<std::size_t>(size, at + std::size_t{length} + 12);
        out.insert(out.end(), data + at, data + end);
        at = end;
        while (at + 8 <= size) {  // the ancillary chunks after it
            const std::uint32_t next = std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
                                       std::uint32_t{data[at + 2]} << 8 | data[at + 3];
            if ((data[at + 4] & 0x20) == 0 || next > 0x7FFFFFFFu) break;
            at += std::size_t{next} + 12;
        }
    }
    if (at < size) out.insert(out.end(), data + at, data + size);
    return out;
}

// libpng's decoding, widened by this program's rules; false if it refuses.
bool Reference(const std::uint8_t* data, std::size_t size, int& width, int& height, std::vector<Colour>& pixels) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    Source source{data, size};
    std::vector<png_bytep> rows;
    std::vector<std::vector<png_byte>> storage;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
    if (std::uint64_t{w} * h > tintwell::kMaxBitmapPixels || w > tintwell::kMaxPngWidth ||
        (interlace && std::uint64_t{w} * h * 4 > (std::uint64_t{16} << 20))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    storage.assign(h, std::vector<png_byte>(rowBytes));
    for (auto& row : storage) rows.push_back(row.data());
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_colorp palette = nullptr;
    int entries = 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &palette, &entries);
    const int channels = png_get_channels(png, info);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    pixels.clear();
    bool good = true;
    for (const auto& row : storage)
        for (int x = 0; x < width; ++x) {
            const auto sample = [&](int channel) -> std::uint8_t {
                const std::size_t i = static_cast<std::size_t>(x) * channels + channel;
                if (depth == 16) {
                    const unsigned value = row[2 * i] << 8 | row[2 * i + 1];
                    return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u);
                }
                if (depth == 8) return row[i];
                const unsigned packed = (row[i * depth / 8] >> (8 - depth - i * depth % 8)) & ((1u << depth) - 1);
                return static_cast<std::uint8_t>(
                    colourType == PNG_COLOR_TYPE_PALETTE ? packed : packed * 255 / ((1u << depth) - 1));
            };
            if (colourType == PNG_COLOR_TYPE_PALETTE) {
                const unsigned index = sample(0);
                if (index >= static_cast<unsigned>(entries)) {
                    good = false;
                    continue;
                }
                pixels.push_back(tintwell::MakeColour(palette[index].red, palette[index].green, palette[index].blue));
            } else if (colourType & PNG_COLOR_MASK_COLOR) {
                pixels.push_back(tintwell::MakeColour(sample(0), sample(1), sample(2)));
            } else {
                pixels.push_back(tintwell::MakeColour(sample(0), sample(0), sample(0)));
            }
        }
    png_destroy_read_struct(&png, &info, nullptr);
    return good;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int width = 0, height = 0;
    std::vector<Colour> expected;
    const std::vector<std::uint8_t> critical = CriticalChunksOnly(data, size);
    const bool accepted = Reference(critical.data(), critical.size(), width, height, expected);

    const std::string path = tintwell::fuzz::ScratchFolder() + "/picture.png";
    tintwell::fuzz::WriteWhole(path, {data, size});
    std::string refusal;
    try {
        tintwell::StreamedPng down(path);
        if (down.Width() != width || down.Height() != height) {
            if (accepted) Finding("size differs from libpng's");
        }
        const auto w = static_cast<std::size_t>(down.Width());
        std::vector<Colour> all(w * down.Height());
        std::vector<std::uint8_t> opacity(w);
        std::vector<std::uint8_t> part(w);
        bool opaque = true;
        for (int y = 0; y < down.Height(); ++y) {
            down.ReadRow(y, {all.data() + y * w, w});
            if (!down.ReadOpacity(y, 0, opacity)) continue;
            opaque = opaque && std::all_of(opacity.begin(), opacity.end(), [](std::uint8_t a) { return a == 255; });
            const std::size_t from = w / 2;
            if (!down.ReadOpacity(y, static_cast<int>(from), {part.data(), w - from}) ||
                !std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(w - from),
                            opacity.begin() + static_cast<std::ptrdiff_t>(from)))
                Finding("row " + std::to_string(y) + "'s opacity differs between the whole row and its right part");
        }
        if (!opaque && !down.Traits().translucent)
            Finding("a pixel is not opaque, yet the traits say none is translucent");
        if (!accepted) Finding("libpng refuses what the reader accepts");
        if (all != expected) Finding("colours differ from libpng's");
        tintwell::StreamedPng up(path);
        std::vector<Colour> row(w);
        for (int y = up.Height() - 1; y >= 0; --y) {
            up.ReadRow(y, row);
            if (!std::equal(row.begin(), row.end(), all.begin() + static_cast<std::ptrdiff_t>(y * w)))
                Finding("row " + std::to_string(y) + " read upwards differs");
        }
        for (int i = 0; i < 8 && w > 0; ++i) {
            const int x = static_cast<int>((size * (i + 1) * 7919) % w);
            const int y = static_cast<int>((size * (i + 3) * 104729) % static_cast<std::size_t>(down.Height()));
            if (up.Pixel(x, y) != all[static_cast<std::size_t>(y) * w + x]) Finding("a pixel differs");
        }
    } catch (const tintwell::PngError& error) {
        refusal = error.what();
        if (accepted) Finding("the reader refuses (\"" + refusal + "\") what libpng accepts");
    }
    return 0;
}
