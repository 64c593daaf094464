// The palette files: read back by readers we did not write where Debian has
// one (Pillow), the rest checked against their published layouts with a small
// hand-made fixture each.
#include "bitmap/palette_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitmap/bitmap_reader.h"
#include "bitmap/png_reader.h"
#include "conversion/conversion_run.h"
#include "conversion/output_names.h"
#include "conversion/palette.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

Bytes Slice(const Bytes& bytes, std::size_t at, std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

Bytes Ascii(const std::string& text) { return {text.begin(), text.end()}; }

std::string HexOfSlots() {
    std::string hex;
    char cell[8];
    for (const Colour colour : BabyzColours) {
        std::snprintf(cell, sizeof cell, "%06x", static_cast<unsigned>(colour.Rrggbb()));
        hex += cell;
    }
    return hex;
}

// The slots whose colour no lower slot holds, in slot order: what a picture
// of every slot in order converts to, in order of first appearance.
std::vector<int> FirstSlots() {
    std::vector<int> slots;
    for (int slot = 0; slot < 256; ++slot)
        if (FindPaletteIndex(PaletteColour(static_cast<std::size_t>(slot))) == slot) slots.push_back(slot);
    return slots;
}

TEST(PaletteFiles, NamesAndDefaultFileNames) {
    EXPECT_EQ(PaletteFormatNamed("GPL"), PaletteFormat::Gpl);
    EXPECT_EQ(PaletteFormatNamed("gimp"), std::nullopt);
    EXPECT_EQ(DefaultPaletteFileName(PaletteFormat::Jasc), "babyz-jasc.pal");
    EXPECT_EQ(DefaultPaletteFileName(PaletteFormat::Riff), "babyz-riff.pal");
    EXPECT_EQ(DefaultPaletteFileName(PaletteFormat::Png), "babyz.png");
    EXPECT_EQ(SlotName(7), "Slot 7");
    EXPECT_EQ(SlotName(9), "Slot 9 (repeats slot 7)");
    EXPECT_EQ(SlotName(255), "Slot 255 (repeats slot 245)");
}

TEST(PaletteFiles, JascIsTheTextLayoutWithCrlfLineEnds) {
    const Bytes bytes = PaletteFileBytes(PaletteFormat::Jasc);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, 37), "JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n123 0 0\r\n");
    EXPECT_EQ(text.substr(text.size() - 15), "\r\n255 247 239\r\n");
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text[at] == '\n') {
            ++lines;
            EXPECT_EQ(text[at - 1], '\r') << "line " << lines;
        }
    EXPECT_EQ(lines, 3u + 256u);
}

TEST(PaletteFiles, RiffIsALogPaletteInAPalForm) {
    const Bytes bytes = PaletteFileBytes(PaletteFormat::Riff);
    ASSERT_EQ(bytes.size(), 1048u);
    // "RIFF", the form's size after these 8 bytes, "PAL ", "data" and its
    // size, palVersion 0x300, 256 entries, then red, green, blue, flags.
    const Bytes head = {'R',  'I',  'F', 'F', 0x10, 0x04, 0,    0,    'P', 'A', 'L', ' ', 'd',  'a', 't', 'a',
                        0x04, 0x04, 0,   0,   0x00, 0x03, 0x00, 0x01, 0,   0,   0,   0,   0x7B, 0,   0,   0};
    EXPECT_EQ(Slice(bytes, 0, head.size()), head);
    EXPECT_EQ(Slice(bytes, 1044, 4), (Bytes{0xFF, 0xF7, 0xEF, 0}));  // slot 255
}

TEST(PaletteFiles, ActIs256RgbTriples) {
    const Bytes bytes = PaletteFileBytes(PaletteFormat::Act);
    ASSERT_EQ(bytes.size(), 768u);
    EXPECT_EQ(Slice(bytes, 0, 9), (Bytes{0, 0, 0, 0x7B, 0, 0, 0, 0x7B, 0}));
    EXPECT_EQ(Slice(bytes, 765, 3), (Bytes{0xFF, 0xF7, 0xEF}));
}

TEST(PaletteFiles, AcoHoldsVersion1ThenVersion2WithNames) {
    const Bytes bytes = PaletteFileBytes(PaletteFormat::Aco);
    // Version 1: version, count, then per colour space 0 (RGB), the channels
    // times 257 big-endian, and a zero word.
    const Bytes v1 = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7B, 0x7B, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Slice(bytes, 0, v1.size()), v1);
    const std::size_t v2At = 4 + 256 * 10;
    // Version 2: the same, each colour followed by its name's length in
    // UTF-16 units with the closing zero, then the name and the zero.
    const Bytes v2 = {0, 2, 1, 0,   0, 0,   0, 0,   0, 0,   0, 0,   0, 0,   0, 0,
                      0, 7, 0, 'S', 0, 'l', 0, 'o', 0, 't', 0, ' ', 0, '0', 0, 0};
    EXPECT_EQ(Slice(bytes, v2At, v2.size()), v2);
    // Walk version 2 to its end: every entry where the layout says.
    std::size_t at = v2At + 4;
    for (int slot = 0; slot < 256; ++slot) {
        ASSERT_LE(at + 14, bytes.size()) << slot;
        const std::size_t units = std::size_t{bytes[at + 12]} << 8 | bytes[at + 13];
        std::string name;
        for (std::size_t i = 0; i + 1 < units; ++i) name += static_cast<char>(bytes[at + 15 + 2 * i]);
        EXPECT_EQ(name, SlotName(slot));
        EXPECT_EQ(bytes[at + 2], PaletteColour(static_cast<std::size_t>(slot)).Red());
        at += 14 + 2 * units;
    }
    EXPECT_EQ(at, bytes.size());
}

TEST(PaletteFiles, GplIsTheGimpLayoutNamedAfterSlots) {
    const Bytes bytes = PaletteFileBytes(PaletteFormat::Gpl);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("GIMP Palette\nName: Babyz\nColumns: 16\n#", 0), 0u);
    EXPECT_NE(text.find("\n  0   0   0\tSlot 0\n123   0   0\tSlot 1\n"), std::string::npos);
    EXPECT_NE(text.find("\n  0   0   0\tSlot 50 (repeats slot 0)\n"), std::string::npos);
}

// The command that runs a python3 with Pillow, or nothing: Debian's own
// first, since another on the PATH may lack Debian's python3-pil. Given a
// minute, so that a python that hangs fails its test well inside ctest's
// deadline.
std::string PythonWithPillow() {
#ifdef _WIN32
    return {};
#else
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string command = std::string("timeout 60 ") + python;
        const std::string probe = command + " -c 'import PIL' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return command;
    }
    return {};
#endif
}

std::string OutputOf(const std::string& command) {
    std::string out;
#ifdef _WIN32
    (void)command;
#else
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, got);
#endif
    return out;
}

TEST(PaletteFiles, PillowReadsTheGimpPalette) {
    const std::string python = PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "no python3 with Pillow (Debian's python3-pil) to read it back";
    TempDir dir;
    const std::string path = dir.File("babyz.gpl");
    WritePaletteFile(PaletteFormat::Gpl, path);
    const std::string read = OutputOf(python +
                                      " -c 'import sys; from PIL.GimpPaletteFile import GimpPaletteFile; "
                                      "print(GimpPaletteFile(open(sys.argv[1], \"rb\")).getpalette()[0].hex())' " +
                                      path);
    const std::string expected = HexOfSlots();
    // Pillow 9 counts the three header lines against its 256 entries, so its
    // colours start at entry 3 and the last three are not read; later Pillow
    // puts slot 0 at entry 0.
    if (read.rfind(expected, 0) != 0) {
        ASSERT_GE(read.size(), 256u * 6) << read;
        EXPECT_EQ(read.substr(3 * 6, 253 * 6), expected.substr(0, 253 * 6));
    }
}

TEST(PaletteFiles, PillowReadsTheSwatchPicturesAsSlotsInOrder) {
    const std::string python = PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "no python3 with Pillow (Debian's python3-pil) to read them back";
    TempDir dir;
    // Prints the format, mode and size, the colour table, and whether every
    // pixel holds the index of its 16 x 16 cell in slot order.
    const std::string script =
        "import sys; from PIL import Image\n"
        "im = Image.open(sys.argv[1]); im.load()\n"
        "w, h = im.size; px = im.load()\n"
        "ok = all(px[x, y] == (y // 16) * 16 + x // 16 for y in range(h) for x in range(w))\n"
        "print(im.format, im.mode, w, h, bytes(im.getpalette()[:768]).hex(), ok)\n";
    WriteBytes(dir.File("read.py"), Ascii(script));
    for (const auto format : {PaletteFormat::Bmp, PaletteFormat::Png}) {
        const std::string path = dir.File(DefaultPaletteFileName(format));
        WritePaletteFile(format, path);
        const std::string kind = format == PaletteFormat::Bmp ? "BMP" : "PNG";
        EXPECT_EQ(OutputOf(python + " " + dir.File("read.py") + " " + path),
                  kind + " P 256 256 " + HexOfSlots() + " True\n");
    }
}

TEST(PaletteFiles, TheSwatchPictureConvertsToEverySlotInOrderOfFirstAppearance) {
    TempDir dir;
    std::vector<PaletteFormat> formats = {PaletteFormat::Bmp};
#ifdef TINTWELL_PNG_READABLE
    formats.push_back(PaletteFormat::Png);
#endif
    for (const auto format : formats) {
        const std::string path = dir.File(DefaultPaletteFileName(format));
        WritePaletteFile(format, path);
        std::unique_ptr<Picture> picture;
        if (format == PaletteFormat::Bmp)
            picture = std::make_unique<PixelBuffer>(ReadBitmapFile(path));
        else
            picture = std::make_unique<StreamedPng>(path);
        ASSERT_EQ(RunConversion(*picture, BafPathFor(path), {.progress = [](int) {}}), ConversionOutcome::Completed());

        const Bytes baf = ReadBytes(BafPathFor(path));
        ASSERT_EQ(baf.size(), 256u * 256u);
        std::vector<int> firstAppearance;
        std::set<int> seen;
        for (const std::uint8_t slot : baf)
            if (seen.insert(slot).second) firstAppearance.push_back(slot);
        EXPECT_EQ(firstAppearance, FirstSlots()) << InfoOf(format).name;
        // A cell of a repeated colour converts to its lowest slot: slot 50 (black) to 0.
        EXPECT_EQ(baf[3 * 16 * 256 + 2 * 16], 0) << InfoOf(format).name;
        EXPECT_EQ(baf[3 * 16 * 256 + 3 * 16], 51) << InfoOf(format).name;
    }
}

TEST(PaletteFiles, HexIsOneLowerCaseRrggbbALine) {
    const Bytes bytes = PaletteFileBytes(PaletteFormat::Hex);
    const std::string text(bytes.begin(), bytes.end());
    std::string expected;
    for (std::size_t i = 0; i < 256; ++i) expected += HexOfSlots().substr(6 * i, 6) + "\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.substr(0, 14), "000000\n7b0000\n");
}

// paint.net holds 96 colours a palette: three files, each of its own slots.
TEST(PaletteFiles, PaintNetIsThreeFilesOfAtMost96AarrggbbLines) {
    ASSERT_EQ(PaletteFileCount(PaletteFormat::PaintNet), 3);
    std::string colours;
    const std::size_t counts[] = {96, 96, 64};
    for (int part = 0; part < 3; ++part) {
        SCOPED_TRACE(part);
        const Bytes bytes = PaletteFileBytes(PaletteFormat::PaintNet, part);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.rfind("; paint.net Palette File\r\n", 0), 0u);
        std::size_t lines = 0;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos) << "every line ends in CRLF";
            const std::string line = text.substr(at, end - at);
            at = end + 2;
            if (line[0] == ';') continue;
            ASSERT_EQ(line.size(), 8u) << line;
            EXPECT_EQ(line.substr(0, 2), "FF") << "opaque";
            colours += line.substr(2);
            ++lines;
        }
        EXPECT_EQ(lines, counts[part]);
    }
    std::string upper = HexOfSlots();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(colours, upper);
}

TEST(PaletteFiles, APaletteOfSeveralFilesNamesEachByItsSlots) {
    struct Case {
        const char* path;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"babyz.txt", "babyz-0-95.txt", "babyz-192-255.txt"},
        {"art/v1.2/mine", "art/v1.2/mine-0-95", "art/v1.2/mine-192-255"},
        {"mine.tar.txt", "mine.tar-0-95.txt", "mine.tar-192-255.txt"},
        {"art/.txt", "art/.txt-0-95", "art/.txt-192-255"},  // a name that is all extension stays whole
#ifdef _WIN32
        {"C:.txt", "C:.txt-0-95", "C:.txt-192-255"},  // a drive's colon ends the folder part too
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PalettePartPath(PaletteFormat::PaintNet, c.path, 0), c.first);
        EXPECT_EQ(PalettePartPath(PaletteFormat::PaintNet, c.path, 1),
                  std::string(c.first).replace(std::string(c.first).find("0-95"), 4, "96-191"));
        EXPECT_EQ(PalettePartPath(PaletteFormat::PaintNet, c.path, 2), c.last);
    }
    EXPECT_EQ(PalettePartPath(PaletteFormat::Gpl, "x.gpl", 0), "x.gpl");
    TempDir dir;
    EXPECT_EQ(WritePaletteFile(PaletteFormat::PaintNet, dir.File("p.txt")),
              (std::vector<std::string>{dir.File("p-0-95.txt"), dir.File("p-96-191.txt"), dir.File("p-192-255.txt")}));
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"p-0-95.txt", "p-192-255.txt", "p-96-191.txt"}));
}

// Against the published layout: the header, then the first colour's block.
TEST(PaletteFiles, AseIsTheSwatchExchangeLayoutWithNames) {
    const Bytes bytes = PaletteFileBytes(PaletteFormat::Ase);
    const Bytes head = {'A', 'S', 'E', 'F', 0, 1,   0, 0,   0, 0,   1, 0,  // version 1.0, 256 blocks
                        0,   1,   0,   0,   0, 34,                         // a colour of 34 bytes
                        0,   7,   0,   'S', 0, 'l', 0, 'o', 0, 't', 0, ' ', 0, '0', 0, 0,
                        'R', 'G', 'B', ' ', 0, 0,   0, 0,   0, 0,   0, 0,   0, 0,   0, 0,  // black as three floats
                        0,   2};                                                           // a normal colour
    EXPECT_EQ(Slice(bytes, 0, head.size()), head);
    // Slot 1 is 7B0000: red 123/255 as a big-endian float.
    const float red = 123 / 255.0f;
    std::uint32_t word;
    std::memcpy(&word, &red, 4);
    const std::size_t slot1 = head.size() + 6 + 2 + 2 * 7;
    EXPECT_EQ(Slice(bytes, slot1, 8),
              (Bytes{'R', 'G', 'B', ' ', static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                     static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)}));
}

// Python's own zip reader: the archive is sound, its mimetype first, and its
// colour set holds every slot's colour and name in a 16-column grid.
TEST(PaletteFiles, TheKritaPaletteIsASoundZipOfItsColourSet) {
    const std::string python = PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "no python3 to read it back";
    TempDir dir;
    WritePaletteFile(PaletteFormat::Kpl, dir.File("babyz.kpl"));
    const std::string script =
        "import sys, zipfile, xml.etree.ElementTree as ET\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "print(z.namelist(), z.read('mimetype').decode())\n"
        "root = ET.fromstring(z.read('colorset.xml'))\n"
        "out = []\n"
        "for e in root.findall('ColorSetEntry'):\n"
        "    c = e.find('RGB'); p = e.find('Position')\n"
        "    assert int(p.get('row')) * 16 + int(p.get('column')) == len(out)\n"
        "    out.append('%02x%02x%02x' % tuple(round(float(c.get(k)) * 255) for k in 'rgb'))\n"
        "print(root.tag, root.get('columns'), root.findall('ColorSetEntry')[50].get('name'), ''.join(out))\n";
    WriteBytes(dir.File("read.py"), Ascii(script));
    EXPECT_EQ(OutputOf(python + " " + dir.File("read.py") + " " + dir.File("babyz.kpl")),
              "['mimetype', 'colorset.xml', 'profiles.xml'] application/x-krita-palette\nColorSet 16 Slot 50 (repeats "
              "slot 0) " +
                  HexOfSlots() + "\n");
}

// Krita itself, through its Python scripting without a window, loads the
// Krita palette and the swatch exchange file from its palettes folder.
TEST(PaletteFiles, KritaReadsItsPaletteAndTheSwatchExchangeFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Krita is tried on Linux";
#else
    if (std::system("command -v kritarunner >/dev/null 2>&1 && /usr/bin/python3 -c 'import PyQt5' 2>/dev/null") != 0)
        GTEST_SKIP() << "no Krita with its Python scripting (Debian's krita and python3-pyqt5) to read them back";
    TempDir dir;
    // Krita's runner keeps its resources in $XDG_DATA_HOME/kritarunner.
    std::filesystem::create_directories(dir.Path() / "data" / "kritarunner" / "palettes");
    const std::string palettes = testing::Utf8Of(dir.Path() / "data" / "kritarunner" / "palettes");
    WritePaletteFile(PaletteFormat::Kpl, palettes + "/babyz.kpl");
    WritePaletteFile(PaletteFormat::Ase, palettes + "/babyz.ase");
    const std::string script =
        "from krita import Krita, Palette\n"
        "def main(args=None):\n"
        "    res = Krita.instance().resources('palette')\n"
        "    for name in sorted(res, key=lambda n: res[n].filename()):\n"
        "        r = res[name]\n"
        "        if not r.filename().startswith('babyz'): continue\n"
        "        p = Palette(r)\n"
        "        out = []\n"
        "        for i in range(p.colorsCountTotal()):\n"
        "            b, g, red, a = p.colorSetEntryByIndex(i).color().components()\n"
        "            out.append('%02x%02x%02x' % (round(red * 255), round(g * 255), round(b * 255)))\n"
        "        print('PALETTE', r.filename(), p.columnCount(), p.colorSetEntryByIndex(50).name(), ''.join(out),\n"
        "              flush=True)\n";
    WriteBytes(dir.File("readpalettes.py"), Ascii(script));
    const std::string command = "cd '" + testing::Utf8Of(dir.Path()) + "' && PYTHONPATH=. XDG_DATA_HOME=data " +
                                "XDG_CONFIG_HOME=config QT_QPA_PLATFORM=offscreen timeout -k 10 240 kritarunner -s "
                                "readpalettes -f main 2>/dev/null | grep '^PALETTE'";
    const std::string expected = " 16 Slot 50 (repeats slot 0) " + HexOfSlots() + "\n";
    EXPECT_EQ(OutputOf(command), "PALETTE babyz.ase" + expected + "PALETTE babyz.kpl" + expected);
#endif
}

}  // namespace
}  // namespace tintwell
