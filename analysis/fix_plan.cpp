/*
 * Repairs a picture in two readings: PlanFix surveys it and gives each colour outside the palette
 * its nearest slot, then WriteFixed reads it again and turns pixels into slots through SlotOf.
 * WriteFixed does not look at the verdict, and a TooFar plan still maps its far colours, so
 * refusing such a plan is up to the caller.
 */
#include "analysis/fix_plan.h"

#include <algorithm>
#include <cmath>

#include "analysis/off_palette.h"
#include "bitmap/bitmap_writer.h"
#include "conversion/palette.h"

namespace tintwell {

int FixPlan::SlotOf(Colour colour) const {
    const int slot = FindPaletteIndex(colour);
    if (slot >= 0) return slot;
    const auto found = slotOfWrong.find(colour);
    return found == slotOfWrong.end() ? -1 : found->second;
}

FixPlan PlanFix(Picture& picture, double maxDistance, const CancelCheck& cancel, int pieceWidth) {
    SurveyOptions options;
    options.pieceWidth = pieceWidth;
    options.limit = kMaxFixColours;
    // Exactly 65536 wrong colours still get a plan; the 65537th ends the reading.
    options.stopBeyondLimit = true;
    const OffPaletteSurvey survey = SurveyOffPalette(picture, options, cancel);
    FixPlan plan;
    if (survey.moreColours > 0) {
        plan.verdict = FixPlan::Verdict::TooManyColours;
        return plan;
    }
    for (const OffPaletteColour& wrong : survey.listed) {
        const int slot = NearestPaletteSlot(wrong.colour);
        const double distance = std::sqrt(SquaredDistance(wrong.colour, PaletteColour(slot)));
        plan.replacements.push_back({wrong.colour, wrong.count, wrong.x, wrong.y, slot, distance});
        plan.slotOfWrong.emplace(wrong.colour, slot);
        // A distance equal to maxDistance passes: with 24, a colour off by 24 in one channel alone
        // is still replaced.
        if (distance > maxDistance) plan.tooFar.push_back(plan.replacements.back());
    }
    if (plan.replacements.empty())
        plan.verdict = FixPlan::Verdict::Clean;
    else
        plan.verdict = plan.tooFar.empty() ? FixPlan::Verdict::Ready : FixPlan::Verdict::TooFar;
    return plan;
}

void WriteFixed(Picture& picture, const FixPlan& plan, const std::string& outPath, const CancelCheck& cancel,
                int pieceWidth) {
    // The inner max keeps clamp's upper bound from falling below 1, which would be undefined for a
    // width of 0.
    std::vector<Colour> row(static_cast<std::size_t>(std::clamp(pieceWidth, 1, std::max(picture.Width(), 1))));
    WriteIndexedBitmap(
        outPath, picture.Width(), picture.Height(), BabyzColours,
        [&](int y, int firstColumn, std::span<std::uint8_t> slots) {
            if (cancel) cancel();
            picture.ReadRow(y, firstColumn, {row.data(), slots.size()});
            for (std::size_t x = 0; x < slots.size(); ++x) {
                const int slot = plan.SlotOf(row[x]);
                // Without this check, -1 would be cast to 255, a valid slot.
                if (slot < 0) throw PictureError("The picture changed while it was being read");
                slots[x] = static_cast<std::uint8_t>(slot);
            }
        },
        [&picture] { picture.ConfirmUnchanged(); }, pieceWidth);
}

}  // namespace tintwell
