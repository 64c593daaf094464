#include "analysis/off_palette.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "analysis/colour_set.h"
#include "conversion/palette.h"

namespace tintwell {

namespace {

OffPaletteSurvey Tallied(OffPaletteSurvey survey, const std::vector<std::uint64_t>& counts) {
    survey.morePixels = counts[0];
    for (std::size_t i = 0; i < survey.listed.size(); ++i) survey.listed[i].count = counts[i + 1];
    return survey;
}

}  // namespace

OffPaletteSurvey SurveyOffPalette(Picture& picture, const SurveyOptions& options, const CancelCheck& cancel,
                                  SurveyWatcher* watcher) {
    OffPaletteSurvey survey;
    ColourSet seen;
    std::unordered_map<Colour, std::size_t> listedIndex;
    const auto width = static_cast<std::size_t>(std::max(picture.Width(), 0));
    const std::size_t piece = std::min(width, static_cast<std::size_t>(std::max(options.pieceWidth, 1)));
    // The watcher keeps the rows it is handed: only rows read whole.
    const bool handRows = watcher && piece == width;
    std::vector<Colour> row(piece);
    std::vector<std::int16_t> slots(handRows ? width : 0);
    // Pixels of each listed colour at 1 + its index, of the others at 0: no
    // branch on which, since a picture all wrong mixes both at random.
    std::vector<std::uint64_t> counts(1, 0);
    // A picture all wrong repeats a few colours at every pixel, seldom in
    // runs: the colours met last, each in a slot of its own hash, save the
    // set and the map at nearly every pixel.
    struct Recent {
        std::uint32_t key = 0;  // colour + 1; 0 for none
        std::size_t counter = 0;
    };
    std::array<Recent, 1024> recent{};
    for (int y = 0; y < picture.Height(); ++y) {
        if (cancel) cancel();
        if (handRows) {
            row.resize(width);  // handed over to the watcher last time
            slots.resize(width);
        }
        for (std::size_t first = 0; first < width; first += piece) {
            const std::size_t count = std::min(piece, width - first);
            picture.ReadRow(y, static_cast<int>(first), {row.data(), count});
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t x = first + i;
                const Colour colour = row[i];
                const int slot = FindPaletteIndex(colour);
                if (handRows) slots[x] = static_cast<std::int16_t>(slot);
                if (slot >= 0) continue;
                Recent& met = recent[(colour.Rrggbb() * 0x9E3779B1u) >> 22];
                if (met.key != colour.Rrggbb() + 1) {
                    if (seen.Insert(colour)) {
                        if (survey.listed.size() < options.limit) {
                            listedIndex.emplace(colour, counts.size());
                            counts.push_back(0);
                            survey.listed.push_back({colour, 0, static_cast<int>(x), y});
                        } else {
                            ++survey.moreColours;
                            if (options.stopBeyondLimit) return Tallied(std::move(survey), counts);
                        }
                        if (watcher) watcher->FirstSight(colour);
                    }
                    const auto found = listedIndex.find(colour);
                    met = {colour.Rrggbb() + 1, found == listedIndex.end() ? 0 : found->second};
                }
                ++counts[met.counter];
            }
        }
        if (handRows) watcher->Row(std::move(row), std::move(slots));
    }
    return Tallied(std::move(survey), counts);
}

}  // namespace tintwell
