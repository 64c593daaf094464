#include "bitmap/bitmap_format.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <string>

#include "bitmap/bitmap_reader.h"
#include "bitmap/little_endian.h"

namespace tintwell::bitmap_detail {

namespace {

std::int32_t LittleSigned32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(Little32(bytes, at));
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;

[[noreturn]] void Refuse(const std::string& what) { throw BitmapError(what); }

void CheckBitDepth(std::uint32_t compression, int bits) {
    switch (compression) {
        case kRgb:
            if (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) return;
            Refuse("unsupported bit depth " + std::to_string(bits));
        case kRle8:
            if (bits == 8) return;
            Refuse("RLE8 compression with " + std::to_string(bits) + " bits per pixel");
        case kRle4:
            if (bits == 4) return;
            Refuse("RLE4 compression with " + std::to_string(bits) + " bits per pixel");
        default:  // bit masks
            if (bits == 16 || bits == 32) return;
            Refuse("bit masks with " + std::to_string(bits) + " bits per pixel");
    }
}

void CheckMask(std::uint32_t mask, int bits) {
    if (mask == 0) return;
    if (bits < 32 && mask >> bits != 0) Refuse("bit mask " + Hex(mask) + " wider than " + std::to_string(bits) + " bits");
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    if ((shifted & (shifted + 1)) != 0) Refuse("bit mask " + Hex(mask) + " is not contiguous");
}

}  // namespace

BitmapLayout ParseHeaders(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') Refuse("bad signature (not a Windows bitmap)");
    if (head.size() < kFileHeaderBytes + 4) Refuse("truncated header");
    const std::uint32_t headerSize = Little32(head, kFileHeaderBytes);
    if (headerSize != kCoreHeaderBytes && headerSize != kInfoHeaderBytes && headerSize != 52 && headerSize != 56 &&
        headerSize != 108 && headerSize != 124)
        Refuse("unknown header size " + std::to_string(headerSize));
    if (head.size() < kFileHeaderBytes + headerSize) Refuse("truncated header");
    const bool core = headerSize == kCoreHeaderBytes;

    BitmapLayout layout;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t coloursUsed = 0;
    if (core) {
        width = Little16(head, 18);
        height = Little16(head, 20);
        planes = Little16(head, 22);
        layout.bitsPerPixel = Little16(head, 24);
    } else {
        width = LittleSigned32(head, 18);
        height = LittleSigned32(head, 22);
        planes = Little16(head, 26);
        layout.bitsPerPixel = Little16(head, 28);
        layout.compression = Little32(head, 30);
        coloursUsed = Little32(head, 46);
    }
    if (planes != 1) Refuse("invalid number of colour planes " + std::to_string(planes));
    const std::uint32_t compression = layout.compression;
    if (compression != kRgb && compression != kRle8 && compression != kRle4 && compression != kBitFields &&
        compression != kAlphaBitFields)
        Refuse("unsupported compression " + std::to_string(compression));
    CheckBitDepth(compression, layout.bitsPerPixel);
    if (width <= 0) Refuse("invalid width " + std::to_string(width));
    if (height == 0) Refuse("invalid height 0");
    layout.topDown = height < 0;
    if (layout.topDown) height = -height;  // fits: height came from 32 bits
    if (layout.topDown && layout.IsRle()) Refuse("top-down RLE bitmap");
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxBitmapPixels)
        Refuse("picture too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)");
    // Both now fit an int with room to spare: each is at most 2^28.
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * layout.bitsPerPixel;
    layout.rowBytes = (rowBits + 7) / 8;
    layout.stride = (rowBits + 31) / 32 * 4;

    // Bit masks follow a 40-byte header; bigger headers hold them.
    std::uint64_t tableStart = kFileHeaderBytes + headerSize;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        std::size_t at = kFileHeaderBytes + kInfoHeaderBytes;
        if (headerSize == kInfoHeaderBytes) {
            tableStart += compression == kAlphaBitFields ? 16 : 12;
            if (head.size() < tableStart) Refuse("truncated bit masks");
        }
        layout.masks = {Little32(head, at), Little32(head, at + 4), Little32(head, at + 8)};
    } else if (layout.bitsPerPixel == 16) {
        layout.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (layout.bitsPerPixel == 32) {
        layout.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    for (const std::uint32_t mask : layout.masks) CheckMask(mask, layout.bitsPerPixel);

    layout.dataOffset = Little32(head, 10);
    if (layout.dataOffset < tableStart) Refuse("pixel data offset " + std::to_string(layout.dataOffset) + " inside the headers");

    if (layout.bitsPerPixel <= 8) {
        // The table ends where the pixels begin, even when the header promises more.
        const std::uint64_t entryBytes = core ? 3 : 4;
        std::uint64_t entries = std::uint64_t{1} << layout.bitsPerPixel;
        if (coloursUsed != 0) entries = std::min<std::uint64_t>(entries, coloursUsed);
        entries = std::min(entries, (layout.dataOffset - tableStart) / entryBytes);
        if (entries == 0) Refuse("no colour table");
        if (head.size() < tableStart + entries * entryBytes) Refuse("truncated colour table");
        layout.colourTable.resize(entries);
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint8_t* entry = head.data() + tableStart + i * entryBytes;
            layout.colourTable[i] = MakeColour(entry[2], entry[1], entry[0]);
        }
    }

    if (layout.dataOffset > fileSize) Refuse("truncated pixel data");
    if (!layout.IsRle() && fileSize - layout.dataOffset < layout.PixelDataBytes()) Refuse("truncated pixel data");
    return layout;
}

namespace {

[[noreturn]] void RefuseIndex(std::uint32_t index, std::size_t tableSize) {
    Refuse("colour index " + std::to_string(index) + " beyond the colour table of " + std::to_string(tableSize) +
           " entries");
}

[[noreturn]] void RefusePastPicture() { Refuse("RLE data runs past the picture"); }

}  // namespace

RowDecoder::RowDecoder(const BitmapLayout& layout) : bitsPerPixel_(layout.bitsPerPixel) {
    tableSize_ = std::min(layout.colourTable.size(), table_.size());
    std::copy_n(layout.colourTable.begin(), tableSize_, table_.begin());
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        Channel& channel = channels_[c];
        channel.mask = layout.masks[c];
        if (channel.mask == 0) continue;
        const int low = std::countr_zero(channel.mask);
        const int bits = std::popcount(channel.mask);
        channel.shift = low + std::max(0, bits - 8);
        const int kept = std::min(bits, 8);  // wider channels keep their top 8 bits
        for (std::uint32_t v = 0; v < (1u << kept); ++v) channel.widened[v] = WidenChannel(v, kept);
    }
    plain32_ = bitsPerPixel_ == 32 && layout.masks == std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
}

Colour RowDecoder::FromTable(std::uint32_t index) const {
    if (index >= tableSize_) RefuseIndex(index, tableSize_);
    return table_[index];
}

Colour RowDecoder::FromMasks(std::uint32_t value) const {
    const auto channel = [value](const Channel& c) { return c.widened[(value & c.mask) >> c.shift]; };
    return MakeColour(channel(channels_[0]), channel(channels_[1]), channel(channels_[2]));
}

void RowDecoder::Decode(const std::uint8_t* src, std::size_t count, Colour* out) const {
    switch (bitsPerPixel_) {
        case 1:
        case 2:
        case 4:
            DecodeIndexed(src, count, out);
            break;
        case 8:
            if (tableSize_ == 256) {
                for (std::size_t i = 0; i < count; ++i) out[i] = table_[src[i]];
            } else {
                for (std::size_t i = 0; i < count; ++i) out[i] = FromTable(src[i]);
            }
            break;
        case 16:
            DecodeMasked16(src, count, out);
            break;
        case 24:
            for (std::size_t i = 0; i < count; ++i, src += 3) out[i] = MakeColour(src[2], src[1], src[0]);
            break;
        default:
            DecodeMasked32(src, count, out);
            break;
    }
}

void RowDecoder::DecodeIndexed(const std::uint8_t* src, std::size_t count, Colour* out) const {
    const int bits = bitsPerPixel_;
    const std::uint32_t mask = (1u << bits) - 1;
    const std::size_t perByte = 8 / bits;
    for (std::size_t i = 0; i < count; ++src) {
        const std::uint32_t byte = *src;
        for (std::size_t k = 0; k < perByte && i < count; ++k, ++i)
            out[i] = FromTable(byte >> (8 - bits * (k + 1)) & mask);
    }
}

void RowDecoder::DecodeMasked16(const std::uint8_t* src, std::size_t count, Colour* out) const {
    for (std::size_t i = 0; i < count; ++i, src += 2) out[i] = FromMasks(std::uint32_t{src[0]} | std::uint32_t{src[1]} << 8);
}

void RowDecoder::DecodeMasked32(const std::uint8_t* src, std::size_t count, Colour* out) const {
    if (plain32_) {
        for (std::size_t i = 0; i < count; ++i, src += 4) out[i] = MakeColour(src[2], src[1], src[0]);
        return;
    }
    for (std::size_t i = 0; i < count; ++i, src += 4)
        out[i] = FromMasks(std::uint32_t{src[0]} | std::uint32_t{src[1]} << 8 | std::uint32_t{src[2]} << 16 |
                           std::uint32_t{src[3]} << 24);
}

void RowDecoder::CheckIndices(const std::uint8_t* src, std::size_t count) const {
    if (!NeedsIndexCheck()) return;
    if (bitsPerPixel_ == 8) {
        for (std::size_t i = 0; i < count; ++i)
            if (src[i] >= tableSize_) RefuseIndex(src[i], tableSize_);
        return;
    }
    const int bits = bitsPerPixel_;
    const std::uint32_t mask = (1u << bits) - 1;
    const std::size_t perByte = 8 / bits;
    for (std::size_t i = 0; i < count; ++src) {
        const std::uint32_t byte = *src;
        for (std::size_t k = 0; k < perByte && i < count; ++k, ++i) {
            const std::uint32_t index = byte >> (8 - bits * (k + 1)) & mask;
            if (index >= tableSize_) RefuseIndex(index, tableSize_);
        }
    }
}

Colour RowDecoder::DecodePixel(const std::uint8_t* row, std::uint64_t x) const {
    if (bitsPerPixel_ < 8) {
        const std::uint64_t bit = x * bitsPerPixel_;
        const std::uint32_t byte = row[bit / 8];
        return FromTable(byte >> (8 - bitsPerPixel_ - bit % 8) & ((1u << bitsPerPixel_) - 1));
    }
    Colour colour;
    Decode(row + x * (bitsPerPixel_ / 8), 1, &colour);
    return colour;
}

void DecodeRle(const BitmapLayout& layout, ByteSource& source, PixelBuffer& pixels) {
    const std::uint64_t width = layout.width;
    const std::uint64_t height = layout.height;
    const std::vector<Colour>& table = layout.colourTable;
    const auto colour = [&table](std::uint32_t index) {
        if (index >= table.size()) RefuseIndex(index, table.size());
        return table[index];
    };
    const auto next = [&source] {
        std::uint8_t byte;
        if (!source.Next(byte)) Refuse("truncated pixel data");
        return byte;
    };
    const bool four = layout.compression == kRle4;

    // Pixels the stream never sets (skipped by a delta, or rows ended early) take entry 0.
    std::fill_n(pixels.Data(), width * height, table[0]);

    std::uint64_t x = 0;
    std::uint64_t row = 0;  // stored rows, bottom first
    for (;;) {
        std::uint8_t count;
        if (!source.Next(count)) {
            if (row >= height) return;  // every row ended, only the end marker is missing
            Refuse("truncated pixel data");
        }
        const std::uint8_t value = next();
        if (count > 0) {
            if (row >= height || x + count > width) RefusePastPicture();
            Colour* out = pixels.Row(static_cast<int>(height - 1 - row)) + x;
            x += count;
            if (!four) {
                std::fill_n(out, count, colour(value));
                continue;
            }
            const Colour high = colour(value >> 4);
            const Colour low = count > 1 ? colour(value & 0x0F) : high;
            for (int i = 0; i < count; ++i) out[i] = i % 2 == 0 ? high : low;
            continue;
        }
        switch (value) {
            case 0:  // end of line
                if (row >= height) RefusePastPicture();
                ++row;
                x = 0;
                break;
            case 1:  // end of bitmap
                return;
            case 2: {  // delta
                const std::uint8_t dx = next();
                const std::uint8_t dy = next();
                x += dx;
                row += dy;
                if (x > width || row > height) RefusePastPicture();
                break;
            }
            default: {  // absolute run, padded to a 16-bit boundary
                const std::uint32_t n = value;
                if (row >= height || x + n > width) RefusePastPicture();
                Colour* out = pixels.Row(static_cast<int>(height - 1 - row)) + x;
                x += n;
                const std::uint32_t bytes = four ? (n + 1) / 2 : n;
                for (std::uint32_t i = 0; i < bytes; ++i) {
                    const std::uint8_t byte = next();
                    if (!four) {
                        out[i] = colour(byte);
                    } else {
                        out[2 * i] = colour(byte >> 4);
                        if (2 * i + 1 < n) out[2 * i + 1] = colour(byte & 0x0F);
                    }
                }
                if (bytes % 2 != 0) next();
                break;
            }
        }
    }
}

}  // namespace tintwell::bitmap_detail
