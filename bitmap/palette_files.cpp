#include "bitmap/palette_files.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <memory>
#include <utility>

#include "bitmap/big_endian.h"
#include "bitmap/bitmap_writer.h"
#include "bitmap/little_endian.h"
#include "bitmap/png_writer.h"
#include "conversion/palette.h"
#include "files/output_file.h"
#include "files/system.h"

namespace tintwell {

namespace {

constexpr std::array<PaletteFormatInfo, 11> kFormats = {{
    {PaletteFormat::Gpl, "gpl", "gpl", "GIMP palette (GIMP, Inkscape, Krita, Aseprite, MyPaint)"},
    {PaletteFormat::Hex, "hex", "hex", "one RRGGBB a line (Lospec, Aseprite)"},
    {PaletteFormat::Jasc, "jasc", "pal", "JASC-PAL text palette (Paint Shop Pro, Aseprite, GraphicsGale, Pro Motion)"},
    {PaletteFormat::PaintNet, "paintnet", "txt", "paint.net palettes: three files of at most 96 colours"},
    {PaletteFormat::Kpl, "kpl", "kpl", "Krita palette, with the slot names"},
    {PaletteFormat::Riff, "riff", "pal", "Microsoft RIFF palette (Windows' own palette file)"},
    {PaletteFormat::Act, "act", "act", "Adobe Color Table (Photoshop's indexed colour table)"},
    {PaletteFormat::Aco, "aco", "aco", "Adobe swatches, with the slot names (Photoshop's Swatches panel)"},
    {PaletteFormat::Ase, "ase", "ase", "Adobe Swatch Exchange, with the slot names (Photoshop, Illustrator, Affinity)"},
    {PaletteFormat::Bmp, "bmp", "bmp", "swatch picture: an 8-bit bitmap of 16 x 16 cells in slot order"},
    {PaletteFormat::Png, "png", "png", "swatch picture: an indexed PNG of 16 x 16 cells in slot order"},
}};

using Bytes = std::vector<std::uint8_t>;

// Byte by byte: GCC 12 takes a range insert of a string into a byte vector
// for an overflow (a false warning).
void Put(Bytes& out, std::string_view text) {
    for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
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
    constexpr std::uint32_t kDataSize = 4 + 256 * 4;
    Bytes out;
    Put(out, "RIFF");
    PutLittle32(out, 4 + 8 + kDataSize);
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
            PutBig16(out, colour.Red() * 257u);
            PutBig16(out, colour.Green() * 257u);
            PutBig16(out, colour.Blue() * 257u);
            PutBig16(out, 0);
            if (version == 2) {
                // UTF-16 code units with a closing zero, counted with it; the
                // names are ASCII.
                const std::string name = SlotName(slot);
                PutBig32(out, static_cast<std::uint32_t>(name.size() + 1));
                for (const char c : name) PutBig16(out, static_cast<std::uint8_t>(c));
                PutBig16(out, 0);
            }
        }
    }
    return out;
}

Bytes Hex() {
    Bytes out;
    for (const Colour colour : BabyzColours) {
        char line[16];
        std::snprintf(line, sizeof line, "%06x\n", static_cast<unsigned>(colour.Rrggbb()));
        Put(out, line);
    }
    return out;
}

// paint.net's palette files (its documentation, "Working with Palettes"):
// text, ';' starting a comment, one colour a line as AARRGGBB in hex, 96
// colours a palette; a shorter one is filled with white, a longer one cut.
constexpr int kPaintNetColours = 96;

Bytes PaintNet(int part) {
    const int first = part * kPaintNetColours;
    const int end = std::min(256, first + kPaintNetColours);
    Bytes out;
    char line[96];
    std::snprintf(line, sizeof line, "; paint.net Palette File\r\n; Babyz slots %d to %d, in slot order\r\n", first,
                  end - 1);
    Put(out, line);
    for (int slot = first; slot < end; ++slot) {
        std::snprintf(line, sizeof line, "FF%06X\r\n", static_cast<unsigned>(PaletteColour(slot).Rrggbb()));
        Put(out, line);
    }
    return out;
}

// Krita's palette (its manual, "The Krita Palette format KPL"): a zip of a
// mimetype entry, colorset.xml (a ColorSet of ColorSetEntry elements, each
// a colour and its place in the grid) and profiles.xml, the manifest of the
// profiles it carries; sRGB is Krita's own, so none. Entries are stored, not
// compressed: the palette is 60 KB.
std::string KritaColourSet() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ColorSet version=\"2.0\" name=\"Babyz\" comment=\"The Babyz game's 256 colours in slot order; a repeated "
        "colour converts to its lowest slot\" columns=\"16\" rows=\"16\" readonly=\"false\">\n";
    for (int slot = 0; slot < 256; ++slot) {
        const Colour colour = PaletteColour(static_cast<std::size_t>(slot));
        char entry[400];
        // Channels as fractions of 255, with digits enough to come back exact.
        std::snprintf(entry, sizeof entry,
                      " <ColorSetEntry name=\"%s\" id=\"%d\" bitdepth=\"U8\" spot=\"false\">\n"
                      "  <RGB space=\"sRGB-elle-V2-srgbtrc.icc\" r=\"%.9g\" g=\"%.9g\" b=\"%.9g\"/>\n"
                      "  <Position row=\"%d\" column=\"%d\"/>\n"
                      " </ColorSetEntry>\n",
                      SlotName(slot).c_str(), slot, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                      slot / 16, slot % 16);
        xml += entry;
    }
    xml += "</ColorSet>\n";
    return xml;
}

// A zip archive of stored entries (the layout in PKWARE's APPNOTE): a local
// header and the data for each, then the central directory and its end.
Bytes StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    Bytes out;
    Bytes directory;
    constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01: a file made the same each time
    for (const auto& [name, data] : entries) {
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto nameSize = static_cast<std::uint32_t>(name.size());
        PutLittle32(out, 0x04034B50);
        PutLittle16(out, 10);  // version needed: 1.0
        PutLittle16(out, 0);   // flags
        PutLittle16(out, 0);   // stored
        PutLittle16(out, 0);   // time
        PutLittle16(out, kDosDate);
        PutLittle32(out, crc);
        PutLittle32(out, size);
        PutLittle32(out, size);
        PutLittle16(out, nameSize);
        PutLittle16(out, 0);  // no extra field
        Put(out, name);
        Put(out, data);
        PutLittle32(directory, 0x02014B50);
        PutLittle16(directory, 10);  // made by: MS-DOS, 1.0
        PutLittle16(directory, 10);
        PutLittle16(directory, 0);
        PutLittle16(directory, 0);
        PutLittle16(directory, 0);
        PutLittle16(directory, kDosDate);
        PutLittle32(directory, crc);
        PutLittle32(directory, size);
        PutLittle32(directory, size);
        PutLittle16(directory, nameSize);
        PutLittle16(directory, 0);  // extra field
        PutLittle16(directory, 0);  // comment
        PutLittle16(directory, 0);  // disk
        PutLittle16(directory, 0);  // internal attributes
        PutLittle32(directory, 0);  // external attributes
        PutLittle32(directory, offset);
        Put(directory, name);
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    PutLittle32(out, 0x06054B50);
    PutLittle16(out, 0);  // this disk
    PutLittle16(out, 0);  // the directory's disk
    PutLittle16(out, static_cast<std::uint32_t>(entries.size()));
    PutLittle16(out, static_cast<std::uint32_t>(entries.size()));
    PutLittle32(out, static_cast<std::uint32_t>(directory.size()));
    PutLittle32(out, directoryOffset);
    PutLittle16(out, 0);  // no comment
    return out;
}

Bytes Kpl() {
    // The mimetype first, as in the files Krita writes, so that a reader can tell a palette from other zips.
    return StoredZip({{"mimetype", "application/x-krita-palette"},
                      {"colorset.xml", KritaColourSet()},
                      {"profiles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles/>\n"}});
}

// Adobe Swatch Exchange, big-endian: "ASEF", version 1.0, the count of
// blocks, then a block for each colour: its type (1, a colour), its length,
// its name in UTF-16 with the closing zero, counted with it, "RGB " and the
// channels as 32-bit floats from 0 to 1, and how it is kept (2: normal).
Bytes Ase() {
    Bytes out;
    Put(out, "ASEF");
    PutBig16(out, 1);
    PutBig16(out, 0);
    PutBig32(out, 256);
    for (int slot = 0; slot < 256; ++slot) {
        const Colour colour = PaletteColour(static_cast<std::size_t>(slot));
        const std::string name = SlotName(slot);  // ASCII
        PutBig16(out, 0x0001);
        PutBig32(out, static_cast<std::uint32_t>(2 + 2 * (name.size() + 1) + 4 + 12 + 2));
        PutBig16(out, static_cast<std::uint32_t>(name.size() + 1));
        for (const char c : name) PutBig16(out, static_cast<std::uint8_t>(c));
        PutBig16(out, 0);
        Put(out, "RGB ");
        for (const std::uint8_t channel : {colour.Red(), colour.Green(), colour.Blue()})
            PutBig32(out, std::bit_cast<std::uint32_t>(static_cast<float>(channel / 255.0)));
        PutBig16(out, 2);
    }
    return out;
}

// The slot shown at (x, y) of the swatch picture.
std::uint8_t SwatchSlot(int x, int y) {
    return static_cast<std::uint8_t>(y / kSwatchCellPixels * 16 + x / kSwatchCellPixels);
}

// The swatch picture's rows of slots, for either writer.
void SwatchRow(int y, int firstColumn, std::span<std::uint8_t> piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = SwatchSlot(firstColumn + static_cast<int>(i), y);
}

Bytes Bmp() { return EncodeIndexedBitmap(kSwatchPixels, kSwatchPixels, BabyzColours, SwatchRow); }

Bytes Png() { return EncodeIndexedPng(kSwatchPixels, kSwatchPixels, BabyzColours, SwatchRow); }

}  // namespace

std::span<const PaletteFormatInfo> PaletteFormats() { return kFormats; }

const PaletteFormatInfo& InfoOf(PaletteFormat format) {
    return *std::find_if(kFormats.begin(), kFormats.end(),
                         [format](const PaletteFormatInfo& info) { return info.format == format; });
}

std::optional<PaletteFormat> PaletteFormatNamed(std::string_view name) {
    for (const auto& info : kFormats) {
        const std::string_view known = info.name;
        if (known.size() == name.size() && std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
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
                            return std::string_view(other.extension) == info.extension;
                        }) > 1;
    return std::string("babyz") + (shared ? std::string("-") + info.name : "") + "." + info.extension;
}

std::string SlotName(int slot) {
    std::string name = "Slot " + std::to_string(slot);
    const int first = FindPaletteIndex(PaletteColour(static_cast<std::size_t>(slot)));
    if (first != slot) name += " (repeats slot " + std::to_string(first) + ")";
    return name;
}

int PaletteFileCount(PaletteFormat format) {
    return format == PaletteFormat::PaintNet ? (256 + kPaintNetColours - 1) / kPaintNetColours : 1;
}

std::string PalettePartPath(PaletteFormat format, const std::string& path, int part) {
    if (PaletteFileCount(format) == 1) return path;
    const int first = part * kPaintNetColours;
    char slots[32];
    std::snprintf(slots, sizeof slots, "-%d-%d", first, std::min(256, first + kPaintNetColours) - 1);
    // Before the extension of the last name in the path, if it has one.
    const std::size_t nameStart = files::os::NameStart(path);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) return path + slots;
    return path.substr(0, dot) + slots + path.substr(dot);
}

std::vector<std::uint8_t> PaletteFileBytes(PaletteFormat format, int part) {
    switch (format) {
        case PaletteFormat::Gpl: return Gpl();
        case PaletteFormat::Hex: return Hex();
        case PaletteFormat::Jasc: return Jasc();
        case PaletteFormat::PaintNet: return PaintNet(part);
        case PaletteFormat::Kpl: return Kpl();
        case PaletteFormat::Ase: return Ase();
        case PaletteFormat::Riff: return Riff();
        case PaletteFormat::Act: return Act();
        case PaletteFormat::Aco: return Aco();
        case PaletteFormat::Bmp: return Bmp();
        case PaletteFormat::Png: return Png();
    }
    return {};
}

std::vector<std::string> WritePaletteFile(PaletteFormat format, const std::string& path) {
    // Every part complete before any takes its name.
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<PendingOutput>> outputs;
    for (int part = 0; part < PaletteFileCount(format); ++part) {
        paths.push_back(PalettePartPath(format, path, part));
        outputs.push_back(std::make_unique<PendingOutput>(paths.back()));
        outputs.back()->Append(PaletteFileBytes(format, part));
    }
    for (const auto& output : outputs) output->Commit();
    return paths;
}

}  // namespace tintwell
