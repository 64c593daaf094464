#include "analysis/off_palette.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/colour_set.h"
#include "conversion/palette.h"

namespace tintwell {

OffPaletteSurvey SurveyOffPalette(Picture& picture, const SurveyOptions& options, const CancelCheck& cancel,
                                  SurveyWatcher* watcher) {
    OffPaletteSurvey survey;
    ColourSet seen;
    std::unordered_map<Colour, std::size_t> listedIndex;
    const auto width = static_cast<std::size_t>(std::max(picture.Width(), 0));
    std::vector<Colour> row(width);
    std::vector<std::int16_t> slots(watcher ? width : 0);
    constexpr std::size_t kNotListed = SIZE_MAX;
    // Wrong colours come in runs; the last one saves most of the look-ups.
    Colour lastColour;
    std::size_t lastIndex = kNotListed;
    bool haveLast = false;
    for (int y = 0; y < picture.Height(); ++y) {
        if (cancel) cancel();
        if (watcher) {
            row.resize(width);  // handed over to the watcher last time
            slots.resize(width);
        }
        picture.ReadRow(y, row);
        for (std::size_t x = 0; x < width; ++x) {
            const Colour colour = row[x];
            const int slot = FindPaletteIndex(colour);
            if (watcher) slots[x] = static_cast<std::int16_t>(slot);
            if (slot >= 0) continue;
            if (!haveLast || colour != lastColour) {
                haveLast = true;
                lastColour = colour;
                if (seen.Insert(colour)) {
                    if (survey.listed.size() < options.limit) {
                        listedIndex.emplace(colour, survey.listed.size());
                        survey.listed.push_back({colour, 0, static_cast<int>(x), y});
                    } else {
                        ++survey.moreColours;
                        if (options.stopBeyondLimit) return survey;
                    }
                    if (watcher) watcher->FirstSight(colour);
                }
                const auto found = listedIndex.find(colour);
                lastIndex = found == listedIndex.end() ? kNotListed : found->second;
            }
            if (lastIndex == kNotListed) {
                ++survey.morePixels;
            } else {
                ++survey.listed[lastIndex].count;
            }
        }
        if (watcher) watcher->Row(std::move(row), std::move(slots));
    }
    return survey;
}

}  // namespace tintwell
