/*
 * Builds the 256-colour palette as a complete file in memory, in one of seven formats, and writes
 * it to disk. One table ties a format to its name, extension and help text, and the lookups and
 * default file names read from it. A switch hands the format to its own builder, which appends the
 * fields in file order to a byte vector through the little-endian and big-endian helpers. Both
 * swatch pictures take their pixels from one mapping, so they show the same layout.
 */
#include "analysis/palette_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "conversion/palette.h"
#include "files/output_file.h"

namespace tintwell {

namespace {

// InfoOf needs a row here for each enumerator. Names must be lower case, since PaletteFormatNamed
// lowers only the text it is given.
constexpr std::array<PaletteFormatInfo, 7> kFormats = {{
    {PaletteFormat::Gpl, "gpl", "gpl", "GIMP palette (GIMP, Inkscape, Krita, Aseprite, MyPaint)"},
    {PaletteFormat::Jasc, "jasc", "pal", "JASC-PAL text palette (Paint Shop Pro, Aseprite, GraphicsGale, Pro Motion)"},
    {PaletteFormat::Riff, "riff", "pal", "Microsoft RIFF palette (Windows' own palette file)"},
    {PaletteFormat::Act, "act", "act", "Adobe Color Table (Photoshop's indexed colour table)"},
    {PaletteFormat::Aco, "aco", "aco", "Adobe swatches, with the slot names (Photoshop's Swatches panel)"},
    {PaletteFormat::Bmp, "bmp", "bmp", "swatch picture: an 8-bit bitmap of 16 x 16 cells in slot order"},
    {PaletteFormat::Png, "png", "png", "swatch picture: an indexed PNG of 16 x 16 cells in slot order"},
}};

using Bytes = std::vector<std::uint8_t>;

// Byte by byte: GCC 12 takes a range insert of a string into a byte vector
// for an overflow (a false warning).
void Put(Bytes& out, std::string_view text) {
    for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

void PutLittle16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutLittle32(Bytes& out, std::uint32_t value) {
    PutLittle16(out, value & 0xFFFF);
    PutLittle16(out, value >> 16);
}
void PutBig16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}
void PutBig32(Bytes& out, std::uint32_t value) {
    PutBig16(out, value >> 16);
    PutBig16(out, value & 0xFFFF);
}

// The lowest slot holding the same colour as `slot`.
int FirstSlotOf(int slot) {
    const PaletteKey key = BabyzPalette[static_cast<std::size_t>(slot)];
    // The slot's own entry lies in the range searched, so the search stops there at the latest and
    // never runs to the end. The slot must be 0 to 255.
    return static_cast<int>(std::find(BabyzPalette.begin(), BabyzPalette.end(), key) - BabyzPalette.begin());
}

Bytes Gpl() {
    Bytes out;
    Put(out, "GIMP Palette\nName: Babyz\nColumns: 16\n");
    Put(out, "# The Babyz game's 256 colours in slot order; a repeated colour converts to its lowest slot\n");
    for (int slot = 0; slot < 256; ++slot) {
        const Colour colour = PaletteColour(static_cast<std::size_t>(slot));
        char line[80];
        std::snprintf(line, sizeof line, "%3d %3d %3d\t", colour.Red(), colour.Green(), colour.Blue());
        Put(out, line);
        Put(out, SlotName(slot));
        Put(out, "\n");
    }
    return out;
}

Bytes Jasc() {
    Bytes out;
    Put(out, "JASC-PAL\r\n0100\r\n256\r\n");
    for (const Colour colour : BabyzColours) {
        char line[32];
        std::snprintf(line, sizeof line, "%d %d %d\r\n", colour.Red(), colour.Green(), colour.Blue());
        Put(out, line);
    }
    return out;
}

// A LOGPALETTE in a RIFF "PAL " form's "data" chunk.
Bytes Riff() {
    // Version and entry count take 4 bytes and the 256 entries 4 each: 1028.
    constexpr std::uint32_t kDataSize = 4 + 256 * 4;
    Bytes out;
    Put(out, "RIFF");
    // A RIFF size leaves out its own 8-byte header: 4 for the form type, 8 for the data chunk's
    // header and 1028 of data make 1040, in a file of 1048 bytes.
    PutLittle32(out, 4 + 8 + kDataSize);
    // Two four-character codes in a row: the space belongs to the form type "PAL ".
    Put(out, "PAL data");
    PutLittle32(out, kDataSize);
    PutLittle16(out, 0x0300);  // palVersion
    PutLittle16(out, 256);     // palNumEntries
    for (const Colour colour : BabyzColours) {
        out.push_back(colour.Red());
        out.push_back(colour.Green());
        out.push_back(colour.Blue());
        out.push_back(0);  // peFlags
    }
    return out;
}

// Bare triples, 768 bytes with no header. Png() uses the same bytes as its PLTE chunk, so anything
// added here would end up in the PNG too.
Bytes Act() {
    Bytes out;
    for (const Colour colour : BabyzColours) {
        out.push_back(colour.Red());
        out.push_back(colour.Green());
        out.push_back(colour.Blue());
    }
    return out;
}

// Version 1 for every reader, then version 2, which adds the names; both
// big-endian, channels widened to 16 bits (v * 257).
Bytes Aco() {
    Bytes out;
    for (const int version : {1, 2}) {
        PutBig16(out, static_cast<std::uint32_t>(version));
        PutBig16(out, 256);
        for (int slot = 0; slot < 256; ++slot) {
            const Colour colour = PaletteColour(static_cast<std::size_t>(slot));
            PutBig16(out, 0);  // colour space: RGB
            // 257 is 0x101, so the byte is repeated in both halves: 0x12 becomes 0x1212, and 255
            // becomes 65535, the full 16-bit range.
            PutBig16(out, colour.Red() * 257u);
            PutBig16(out, colour.Green() * 257u);
            PutBig16(out, colour.Blue() * 257u);
            // Each entry has room for four channels; RGB leaves the last one zero.
            PutBig16(out, 0);
            if (version == 2) {
                // UTF-16 code units with a closing zero, counted with it; the
                // names are ASCII.
                const std::string name = SlotName(slot);
                // Counts code units, not bytes: "Slot 0" has 6 characters, so 7 is written and 14
                // bytes follow.
                PutBig32(out, static_cast<std::uint32_t>(name.size() + 1));
                for (const char c : name) PutBig16(out, static_cast<std::uint8_t>(c));
                PutBig16(out, 0);
            }
        }
    }
    return out;
}

// The slot shown at (x, y) of the swatch picture.
std::uint8_t SwatchSlot(int x, int y) {
    // Integer division finds the cell: (20, 35) lies in column 1 of row 2, so slot 2 * 16 + 1 =
    // 33. Coordinates below kSwatchPixels keep the result within a byte.
    return static_cast<std::uint8_t>(y / kSwatchCellPixels * 16 + x / kSwatchCellPixels);
}

Bytes Bmp() {
    constexpr std::uint32_t kPixelOffset = 14 + 40 + 256 * 4;
    constexpr std::uint32_t kImageSize = kSwatchPixels * kSwatchPixels;  // rows of 256 need no padding
    Bytes out;
    Put(out, "BM");
    // 1078 bytes of headers and colour table plus 65536 pixels: 66614.
    PutLittle32(out, kPixelOffset + kImageSize);
    PutLittle32(out, 0);
    PutLittle32(out, kPixelOffset);
    PutLittle32(out, 40);
    PutLittle32(out, kSwatchPixels);
    PutLittle32(out, kSwatchPixels);  // positive: rows bottom-up
    PutLittle16(out, 1);
    PutLittle16(out, 8);
    PutLittle32(out, 0);  // BI_RGB
    PutLittle32(out, kImageSize);
    PutLittle32(out, 2835);
    PutLittle32(out, 2835);
    PutLittle32(out, 256);
    PutLittle32(out, 0);
    for (const Colour colour : BabyzColours) {
        const auto entry = colour.BitmapTableEntry();
        out.insert(out.end(), entry.begin(), entry.end());
    }
    // The first row stored is the bottom one, so y runs downwards; counting up would turn the
    // picture over and put slot 0 at the bottom left.
    for (int y = kSwatchPixels - 1; y >= 0; --y)
        for (int x = 0; x < kSwatchPixels; ++x) out.push_back(SwatchSlot(x, y));
    return out;
}

// CRC-32 as PNG chunks carry it, one table step for each byte. The register starts as all ones and
// is inverted at the end, so empty input gives 0.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // The CRC's bits are reflected, so the low bit goes out first and the polynomial is
            // folded in whenever that bit was set.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The length counts the data alone, but the CRC covers the type as well, so the start is noted
// after the length is written. It is an offset because appending may move the vector's storage.
void PutChunk(Bytes& out, std::string_view type, const Bytes& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    Put(out, type);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32({out.data() + start, out.size() - start}));
}

// A zlib stream of stored (uncompressed) deflate blocks: no compressor
// needed, and 66 KB is nothing for a palette picture.
Bytes StoredZlib(const Bytes& raw) {
    // Read as one big-endian number, the two header bytes must be a multiple of 31: 0x7801 is 31 *
    // 991.
    Bytes out{0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets the final block that a deflate stream
    // must end with.
    do {
        // A stored block's length field has 16 bits. The picture's 65792 bytes therefore become a
        // block of 65535 and a last one of 257.
        const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
        out.push_back(at + length == raw.size() ? 1 : 0);  // last block?
        PutLittle16(out, static_cast<std::uint32_t>(length));
        // The length again with its bits inverted, which readers check against the first: 0x0101
        // is followed by 0xFEFE.
        PutLittle16(out, static_cast<std::uint32_t>(~length & 0xFFFF));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, which closes a zlib stream. Reducing at each step keeps
    // both sums below 65521, so they fit the two halves of the 32-bit result.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, b << 16 | a);
    return out;
}

Bytes Png() {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, kSwatchPixels);
    PutBig32(header, kSwatchPixels);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "PLTE", Act());
    // Each row is a filter byte and 256 slots, so 256 rows make 65792 bytes.
    Bytes rows;
    for (int y = 0; y < kSwatchPixels; ++y) {
        rows.push_back(0);  // filter: none
        for (int x = 0; x < kSwatchPixels; ++x) rows.push_back(SwatchSlot(x, y));
    }
    PutChunk(out, "IDAT", StoredZlib(rows));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace

std::span<const PaletteFormatInfo> PaletteFormats() { return kFormats; }

// The reference points into the static table and stays valid for the whole run. A format without a
// row there would dereference the end.
const PaletteFormatInfo& InfoOf(PaletteFormat format) {
    return *std::find_if(kFormats.begin(), kFormats.end(),
                         [format](const PaletteFormatInfo& info) { return info.format == format; });
}

std::optional<PaletteFormat> PaletteFormatNamed(std::string_view name) {
    for (const auto& info : kFormats) {
        const std::string_view known = info.name;
        // Comparing sizes first keeps std::equal from reading past the end of name, and keeps "gp"
        // from matching "gpl".
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                // The cast matters: tolower is undefined for a negative char other than EOF.
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            return info.format;
    }
    return std::nullopt;
}

std::string DefaultPaletteFileName(PaletteFormat format) {
    const PaletteFormatInfo& info = InfoOf(format);
    // Two formats share .pal: each then names itself, so that writing one
    // never replaces the other.
    const bool shared = std::count_if(std::begin(kFormats), std::end(kFormats), [&](const PaletteFormatInfo& other) {
                            // string_view compares the text, where two const char* would compare
                            // addresses. The format counts itself, so only a count above 1 means
                            // sharing: "babyz-riff.pal", but "babyz.gpl".
                            return std::string_view(other.extension) == info.extension;
                        }) > 1;
    return std::string("babyz") + (shared ? std::string("-") + info.name : "") + "." + info.extension;
}

std::string SlotName(int slot) {
    std::string name = "Slot " + std::to_string(slot);
    const int first = FirstSlotOf(slot);
    if (first != slot) name += " (repeats slot " + std::to_string(first) + ")";
    return name;
}

std::vector<std::uint8_t> PaletteFileBytes(PaletteFormat format) {
    switch (format) {
        case PaletteFormat::Gpl: return Gpl();
        case PaletteFormat::Jasc: return Jasc();
        case PaletteFormat::Riff: return Riff();
        case PaletteFormat::Act: return Act();
        case PaletteFormat::Aco: return Aco();
        case PaletteFormat::Bmp: return Bmp();
        case PaletteFormat::Png: return Png();
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

void WritePaletteFile(PaletteFormat format, const std::string& path) {
    const auto bytes = PaletteFileBytes(format);
    PendingOutput output(path);
    output.Append(bytes);
    // Comes last, since it puts the finished file in place under its own name.
    output.Commit();
}

}  // namespace tintwell
