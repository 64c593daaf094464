#include "cli/fix.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "bitmap/bitmap_writer.h"
#include "conversion/colour_text.h"
#include "cli/interrupt.h"
#include "cli/path_text.h"
#include "cli/picture_source.h"
#include "conversion/palette.h"
#include "files/input_file.h"

namespace tintwell::cli {

namespace {

// Beyond this many wrong colours a picture is no slip of a few pixels, and
// keeping them all would cost memory without end.
constexpr std::size_t kMaxWrongColours = 65536;

struct WrongColour {
    Colour colour;
    std::uint64_t count = 0;
    int x = 0;
    int y = 0;
    int slot = 0;            // of the nearest palette colour
    double distance = 0;     // to it
};

std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

std::string FixedPathFor(const std::string& picturePath) { return picturePath + ".fixed.bmp"; }

void FixOne(const std::string& path, const std::string& outPath, double maxDistance, Report& report) {
    auto picture = OpenStreamedPicture(path);
    if (InputFile(path).SameFileAs(outPath)) {
        report.Error(ShownPath(path) + ": " + ShownPath(outPath) + ": The output cannot be the file being read");
        return;
    }
    const int width = picture->Width();
    const int height = picture->Height();

    // Every wrong colour in the order of its first pixel, with its nearest slot.
    std::vector<WrongColour> wrong;
    std::unordered_map<Colour, std::size_t> indexOf;
    std::vector<Colour> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        ThrowIfInterrupted();
        picture->ReadRow(y, row);
        for (int x = 0; x < width; ++x) {
            const Colour colour = row[x];
            if (FindPaletteIndex(colour) >= 0) continue;
            const auto [entry, added] = indexOf.try_emplace(colour, wrong.size());
            if (added) {
                if (wrong.size() == kMaxWrongColours) {
                    report.Error(ShownPath(path) + ": More than " + std::to_string(kMaxWrongColours) +
                                 " colours are not in the palette; fix repairs pictures that are nearly right");
                    return;
                }
                const int slot = NearestPaletteSlot(colour);
                wrong.push_back({colour, 0, x, y, slot, std::sqrt(SquaredDistance(colour, PaletteColour(slot)))});
            }
            ++wrong[entry->second].count;
        }
    }
    if (wrong.empty()) {
        report.Out(ShownPath(path) + ": ok");
        return;
    }

    bool tooFar = false;
    for (const auto& w : wrong)
        if (w.distance > maxDistance) {
            tooFar = true;
            report.Error(ShownPath(path) + ": " + HexOf(w.colour) + " " + std::to_string(w.count) + " pixels, first at X " +
                         std::to_string(w.x) + ", Y " + std::to_string(w.y) + ", is " + Decimal(w.distance) +
                         " from the nearest Babyz colour " + HexOf(PaletteColour(w.slot)) + " (slot " +
                         std::to_string(w.slot) + "), more than " + Decimal(maxDistance) + "; nothing written");
        }
    if (tooFar) return;

    WriteIndexedBitmap(outPath, width, height, BabyzColours, [&](int y, std::span<std::uint8_t> slots) {
        ThrowIfInterrupted();
        picture->ReadRow(y, row);
        for (std::size_t x = 0; x < slots.size(); ++x) {
            std::int32_t slot = FindPaletteIndex(row[x]);
            if (slot < 0) {
                const auto found = indexOf.find(row[x]);
                if (found == indexOf.end()) throw PictureError("The picture changed while it was being read");
                slot = wrong[found->second].slot;
            }
            slots[x] = static_cast<std::uint8_t>(slot);
        }
        if (y == 0) picture->ConfirmUnchanged();  // rows go bottom up: the top one is the last
    });
    for (const auto& w : wrong)
        report.Out(ShownPath(path) + ": " + HexOf(w.colour) + " -> " + HexOf(PaletteColour(w.slot)) + " (slot " +
                   std::to_string(w.slot) + "), " + std::to_string(w.count) + " pixels");
}

}  // namespace tintwell::cli
