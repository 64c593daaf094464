// check's likely causes that only a PNG can show (pixels that are not
// opaque), and the steps of the program that saved a picture, which its file
// names or suggests.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/cause_lines.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using testing::BmpFile;
using testing::CliResult;
using testing::ExpectCheckEndsWith;
using testing::PngFile;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

// Rows of red, green, blue and alpha, one pixel a group of four.
std::vector<std::uint8_t> Rgba(int width, const std::vector<std::vector<std::uint16_t>>& rows) {
    PngFile png;
    png.width = width;
    png.height = static_cast<int>(rows.size());
    png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (const auto& row : rows) png.samples.insert(png.samples.end(), row.begin(), row.end());
    return png.Bytes();
}

// A sky-blue (ADD6F7) shape whose edge was blended into a transparent
// background: the edge pixels half opaque, their colour half the sky's.
std::vector<std::uint8_t> BlendedIntoTransparency() {
    const std::vector<std::uint16_t> sky = {0xAD, 0xD6, 0xF7, 255}, edge = {0x56, 0x6B, 0x7B, 128},
                                     clear = {0, 0, 0, 0};
    std::vector<std::vector<std::uint16_t>> rows;
    for (int y = 0; y < 4; ++y) {
        std::vector<std::uint16_t> row;
        for (const auto* pixel : {&sky, &sky, &edge, &clear, &clear})
            row.insert(row.end(), pixel->begin(), pixel->end());
        rows.push_back(row);
    }
    return Rgba(5, rows);
}

// The same shape with a colour of its own at fully opaque pixels.
std::vector<std::uint8_t> OpaqueWithAlphaChannel() {
    const std::vector<std::uint16_t> sky = {0xAD, 0xD6, 0xF7, 255}, odd = {0x12, 0x34, 0x56, 255};
    std::vector<std::vector<std::uint16_t>> rows;
    for (int y = 0; y < 4; ++y) {
        std::vector<std::uint16_t> row;
        for (const auto* pixel : {&sky, &odd, &sky}) row.insert(row.end(), pixel->begin(), pixel->end());
        rows.push_back(row);
    }
    return Rgba(3, rows);
}

// Palette entry 0 (123456, no Babyz colour) made transparent by the
// transparency chunk, under the pixels of the left column.
std::vector<std::uint8_t> TransparentPaletteEntry() {
    PngFile png;
    png.width = 3;
    png.height = 2;
    png.colourType = PNG_COLOR_TYPE_PALETTE;
    png.palette = {Colour::FromRrggbb(0x123456), Colour::FromRrggbb(0xADD6F7)};
    png.samples = {0, 1, 1, 0, 1, 1};
    png.transparencyAndGamma = true;
    return png.Bytes();
}

// A 32-bit bitmap with an alpha mask, as GIMP saves one with transparency:
// sky, and 566B7B at half opacity where its edge was blended into a
// transparent background.
std::vector<std::uint8_t> HalfOpaqueBitmap() {
    BmpFile file;
    file.headerSize = 108;
    file.width = 3;
    file.height = 2;
    file.bitsPerPixel = 32;
    file.compression = 3;  // bit fields
    file.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    std::vector<std::uint32_t> values;
    for (int i = 0; i < 6; ++i) values.push_back(i % 3 == 2 ? 0x80566B7Bu : 0xFFADD6F7u);
    file.pixelData = testing::PackRows(32, 3, values);
    return file.Bytes();
}

TEST(CliCausesPng, TransparencyIsToldWhereTheWrongColoursAreNotOpaque) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string causes;  // the lines after the colours, without the path
        std::string extension = ".png";
    };
    const Case cases[] = {
        {"edge blended into transparency", BlendedIntoTransparency(),
         "likely cause: transparency: wrong colours at pixels that are not fully opaque\n"},
        {"opaque, with an alpha channel", OpaqueWithAlphaChannel(), ""},
        {"a palette entry made transparent", TransparentPaletteEntry(),
         "likely cause: transparency: wrong colours at pixels that are not fully opaque\n"},
        {"a bitmap with an alpha mask", HalfOpaqueBitmap(),
         "likely cause: transparency: wrong colours at pixels that are not fully opaque\n", ".bmp"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string picture = dir.File("p" + c.extension);
        WriteBytes(picture, c.bytes);

        const CliResult result = RunCli({"check", "--limit", "0", picture});

        std::string expected;
        for (std::size_t at = 0, end; (end = c.causes.find('\n', at)) != std::string::npos; at = end + 1)
            expected += picture + ": " + c.causes.substr(at, end + 1 - at);
        ExpectCheckEndsWith(result, expected, true, c.name);
    }
}

// A PNG of the colours, rows top first, whose Software text names the
// program (or that names none); with xmp, the name is the XMP packet's
// CreatorTool instead, as Photoshop writes it.
std::vector<std::uint8_t> Saved(int width, const std::vector<std::uint32_t>& colours, const std::string& software,
                                bool xmp = false) {
    PngFile png;
    png.width = width;
    png.height = static_cast<int>(colours.size()) / width;
    for (const std::uint32_t c : colours)
        png.samples.insert(png.samples.end(),
                           {static_cast<std::uint16_t>(c >> 16), static_cast<std::uint16_t>((c >> 8) & 0xFF),
                            static_cast<std::uint16_t>(c & 0xFF)});
    if (software.empty()) return png.Bytes();
    if (xmp) {
        // iTXt: keyword, zero, not compressed, method 0, no language, no translated keyword.
        const std::string packet = std::string("XML:com.adobe.xmp") + std::string(5, '\0') +
                                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description "
                                   "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"" +
                                   software + "\"/></rdf:RDF></x:xmpmeta>";
        return testing::WithChunks(png.Bytes(), {{"iTXt", {packet.begin(), packet.end()}}});
    }
    const std::string text = "Software" + std::string(1, '\0') + software;
    return testing::WithChunks(png.Bytes(), {{"tEXt", {text.begin(), text.end()}}});
}

// Sky | grass, the edge smoothed over two columns.
std::vector<std::uint32_t> SmoothedEdge() {
    std::vector<std::uint32_t> rows;
    for (int y = 0; y < 4; ++y) rows.insert(rows.end(), {0xADD6F7, 0xADD6F7, 0x8AC5C5, 0x44A462, 0x219431, 0x219431});
    return rows;
}

// Babyz colours as a 16-bit 5-6-5 bitmap with a version 5 header, as GIMP
// writes it: green kept in 6 bits.
std::vector<std::uint8_t> Gimp565() {
    BmpFile file;
    file.headerSize = 124;
    file.width = 3;
    file.height = 2;
    file.bitsPerPixel = 16;
    file.compression = 3;  // bit fields
    file.masks = {0xF800, 0x07E0, 0x001F};
    std::vector<std::uint32_t> values;
    for (int i = 0; i < 6; ++i)  // 7B8C84 and 219431 rounded to 5, 6 and 5 bits
        values.push_back(i % 2 ? (4u << 11 | 37u << 5 | 6u) : (15u << 11 | 35u << 5 | 16u));
    file.pixelData = testing::PackRows(16, 3, values);
    return file.Bytes();
}

// The cause of each picture as check says it, and the steps of the program
// that saved it: pictures made by the real programs (see
// tests/data/make_pictures.sh), and for programs that cannot run here, files
// whose Software text (Photoshop: XMP) names them.
TEST(CliCausesPng, EachProgramsStepsFollowTheCauseTheyAnswer) {
    const auto data = [](const char* name) { return ReadBytes(std::string(TINTWELL_TEST_DATA "/") + name); };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string cause;
        std::string advice;  // after "what to do in "
        std::string extension = ".png";
    };
    const Case cases[] = {
        {"GIMP, an antialiased selection", data("gimp-smoothed.png"), "likely cause: smoothed edges",
         "GIMP: Untick \u201cAntialiasing\u201d and \u201cFeather edges\u201d in the tool options of the selection and "
         "text tools, draw with the Pencil or tick \u201cHard edge\u201d, and in Image > Scale Image set Interpolation "
         "to \u201cNone\u201d."},
        {"GIMP, once a JPEG", data("gimp-jpeg-once.png"),
         "likely cause of 748 colours: lossy compression: it was saved as a JPEG at some point",
         "GIMP: Keep the picture as .xcf and use File > Export As with a .png or .bmp name, never .jpg."},
        {"Krita, colours under transparent pixels", data("krita-under-transparent.png"),
         "likely cause: transparency: wrong colours at pixels that are not fully opaque",
         "Krita, as the file's traits suggest: Fill the background layer with a Babyz colour and untick \u201cStore "
         "alpha channel (transparency)\u201d in the PNG export options."},
        {"Krita, once a JPEG", data("krita-jpeg-once.png"),
         "likely cause: lossy compression: it was saved as a JPEG at some point",
         "Krita, as the file's traits suggest: Use File > Export with a .png or .bmp name, never .jpg."},
        {"ImageMagick, shrunk by averaging", data("im-smoothed.png"), "likely cause: smoothed edges",
         "ImageMagick, as the file's traits suggest: Resize with -sample (or -filter point -resize), and draw with "
         "+antialias."},
        {"ImageMagick, colours under transparent pixels", data("im-under-transparent.png"),
         "likely cause: transparency: wrong colours at pixels that are not fully opaque",
         "ImageMagick, as the file's traits suggest: Add -background '#ADD6F7' -alpha remove -alpha off (any Babyz "
         "colour) before the output."},
        {"ImageMagick, once a JPEG", data("jpeg_once.png"),
         "likely cause: lossy compression: it was saved as a JPEG at some point",
         "ImageMagick, as the file's traits suggest: Never pass the picture through a .jpg: write .png or .bmp."},
        {"Photoshop", Saved(6, SmoothedEdge(), "Adobe Photoshop 25.0 (Windows)", true), "likely cause: smoothed edges",
         "Photoshop: Untick Anti-alias in the options bar of the selection and type tools, draw with the Pencil, and "
         "resample with \u201cNearest Neighbor (hard edges)\u201d in Image > Image Size."},
        {"paint.net", Saved(6, SmoothedEdge(), "paint.net 5.0.9"), "likely cause: smoothed edges",
         "paint.net: Turn Antialiasing off in the toolbar, and in Image > Resize choose the resampling \u201cNearest "
         "Neighbor\u201d."},
        {"Aseprite", Saved(6, SmoothedEdge(), "Aseprite 1.3"), "likely cause: smoothed edges",
         "Aseprite: Keep File > Export's Resize at 100 %, resize with Sprite > Sprite Size using the "
         "nearest-neighbour method, and draw in Indexed color mode with the Babyz palette loaded."},
        {"Pro Motion", Saved(6, SmoothedEdge(), "Cosmigo Pro Motion NG"), "likely cause: smoothed edges",
         "Pro Motion: Draw in a 256-colour project with the Babyz palette loaded: a palette project has no colours "
         "between two."},
        {"GraphicsGale", Saved(3, {0x780000, 0x787878, 0x000000}, "GraphicsGale"),
         "likely cause: 16-bit colour widened by shifting",
         "GraphicsGale: Save the bitmap at 24 bits per pixel: 15 and 16 bits keep only 32 values of a channel."},
        {"Paint", Saved(3, {0x808080, 0xC0C0C0, 0x800000}, "MS Paint"),
         "likely cause: the standard 16-colour Windows palette",
         "Paint: In Save as, choose \u201c24-bit Bitmap\u201d: \u201c16 Color Bitmap\u201d and \u201c256 Color "
         "Bitmap\u201d "
         "swap the colours for Windows' own."},
        {"no program named or suggested", Saved(6, SmoothedEdge(), ""), "likely cause: smoothed edges", ""},
        {"a 5-6-5 bitmap with a version 5 header", Gimp565(), "likely cause: 16-bit 5-6-5: green stored in 6 bits",
         "GIMP, as the file's traits suggest: In File > Export As, bitmap: under Advanced Options choose \u201c24 "
         "bits\u201d, or \u201cX1 R5 G5 B5\u201d, not \u201cR5 G6 B5\u201d.",
         ".bmp"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string picture = dir.File("p" + c.extension);
        WriteBytes(picture, c.bytes);

        const CliResult result = RunCli({"check", "--limit", "0", picture});

        std::string expected = picture + ": " + c.cause + "\n";
        if (!c.advice.empty()) expected += picture + ": what to do in " + c.advice + "\n";
        ExpectCheckEndsWith(result, expected, false, c.name);
    }
}

}  // namespace
}  // namespace tintwell
