#include "analysis/fix_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "analysis/causes.h"
#include "analysis/smoothing.h"
#include "conversion/palette.h"

namespace tintwell {

namespace {

// Thrown out of a pass to drop what it gave: why, or that it starts over.
struct Abandoned {
    FixPlan::Verdict verdict;
};
struct StartOver {};

// What is known of one wrong colour.
struct ColourRecord {
    Replacement replacement;
    bool far = false;       // its nearest is beyond the limit
    bool ownFault = false;  // its channels alone show a fault: the nearest is right
    int curveSlot = -1;     // where the curve is followed: the slot it undoes the colour to
};

// One pass of the repair over the picture, as the row source of a taker.
class Pass {
public:
    Pass(Picture& picture, const FixOptions& options, const ProfileCurve* curve, const CancelCheck& cancel)
        : picture_(picture),
          options_(options),
          curve_(curve),
          cancel_(cancel),
          width_(std::max(picture.Width(), 0)),
          height_(std::max(picture.Height(), 0)),
          whole_(width_ <= std::max(options.pieceWidth, 1)) {
        if (whole_) {
            for (Decoded& row : ring_) {
                row.colours.resize(static_cast<std::size_t>(width_));
                row.slots.resize(static_cast<std::size_t>(width_));
                row.wrong.reserve(static_cast<std::size_t>(width_));
            }
        }
    }

    void Slots(int y, int firstColumn, std::span<std::uint8_t> out) {
        if (firstColumn == 0 && cancel_) cancel_();
        if (!whole_) return Piece(y, firstColumn, out);
        while (decodedRows_ <= std::min(height_ - 1, y + kSmoothingReachPixels)) Decode(decodedRows_++);
        const Decoded& row = ring_[static_cast<std::size_t>(y % kRing)];
        std::copy(row.slots.begin(), row.slots.end(), out.begin());
        if (row.wrong.empty()) return;
        // The rows around, top first, for the hard edge.
        const int first = std::max(0, y - kSmoothingReachPixels);
        const int last = std::min(height_ - 1, y + kSmoothingReachPixels);
        views_.clear();
        for (int r = first; r <= last; ++r) {
            const Decoded& around = ring_[static_cast<std::size_t>(r % kRing)];
            views_.push_back({around.colours.data(), around.slots.data()});
        }
        for (const std::uint32_t column : row.wrong) {
            const int x = static_cast<int>(column);
            out[x] = static_cast<std::uint8_t>(SlotOfWrong(row.colours[x], x, y, y - first));
        }
    }

    // Raises to drop the pass unless it may stand.
    void Finished() {
        picture_.ConfirmUnchanged();
        if (records_.empty()) throw Abandoned{FixPlan::Verdict::Clean};
        if (farPixels_) throw Abandoned{FixPlan::Verdict::TooFar};
    }

    std::vector<ColourRecord>& Records() { return records_; }
    const std::vector<Colour>& NearColours() const { return nearColours_; }

private:
    static constexpr int kRing = 2 * kSmoothingReachPixels + 1;

    struct Decoded {
        std::vector<Colour> colours;
        std::vector<std::uint8_t> slots;   // kWrongMark for a wrong pixel
        std::vector<std::uint32_t> wrong;  // columns of the wrong pixels
    };

    void Decode(int y) {
        Decoded& row = ring_[static_cast<std::size_t>(y % kRing)];
        picture_.ReadRow(y, 0, row.colours);
        row.wrong.clear();
        const auto width = static_cast<std::size_t>(width_);
        // The palette's lookup runs fastest over a stretch of Babyz colours,
        // to the next wrong one.
        for (std::size_t x = 0; x < width;) {
            x += FindPaletteIndices(std::span(row.colours).subspan(x), std::span(row.slots).subspan(x));
            if (x == width) break;
            row.slots[x] = kWrongMark;
            row.wrong.push_back(static_cast<std::uint32_t>(x++));
        }
    }

    // A piece of a row too wide for the rows around it to be kept.
    void Piece(int y, int firstColumn, std::span<std::uint8_t> out) {
        piece_.resize(out.size());
        picture_.ReadRow(y, firstColumn, piece_);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const int slot = FindPaletteIndex(piece_[i]);
            out[i] = static_cast<std::uint8_t>(
                slot >= 0 ? slot : SlotOfWrong(piece_[i], firstColumn + static_cast<int>(i), y, -1));
        }
    }

    // The slot of a wrong pixel; `centre` is its row's place in views_, or -1
    // where no rows around are kept.
    int SlotOfWrong(Colour colour, int x, int y, int centre) {
        ColourRecord& record = RecordOf(colour, x, y);
        ++record.replacement.count;
        if (record.curveSlot >= 0) return Share(record, record.curveSlot, FixRule::CurveUndone);
        if (centre >= 0 && !options_.nearestOnly && !record.ownFault)
            if (const auto pair = SmoothedBetween(views_, centre, width_, x, scratch_))
                return Share(record, NearerOf(colour, *pair), FixRule::HardEdge);
        if (record.far) ++farPixels_;
        return Share(record, record.replacement.slot, FixRule::Nearest);
    }

    static int Share(ColourRecord& record, int slot, FixRule rule) {
        auto& shares = record.replacement.shares;
        const auto found = std::find_if(shares.begin(), shares.end(),
                                        [&](const Replacement::Share& s) { return s.slot == slot && s.rule == rule; });
        if (found == shares.end())
            shares.push_back({slot, rule, 1});
        else
            ++found->pixels;
        return slot;
    }

    ColourRecord& RecordOf(Colour colour, int x, int y) {
        // A picture repeats a few wrong colours: those met last, each in a
        // slot of its own hash, save the map at nearly every pixel.
        const std::uint32_t key = colour.RedLowWord() + 1;
        Recent& met = recent_[(key * 0x9E3779B1u) >> 20];
        if (met.key == key) return records_[met.index];
        auto [at, added] = index_.try_emplace(colour, static_cast<std::uint32_t>(records_.size()));
        if (added) {
            if (records_.size() >= kMaxFixColours) throw Abandoned{FixPlan::Verdict::TooManyColours};
            ColourRecord record;
            const int slot = NearestPaletteSlot(colour);
            record.replacement = {colour, 0, x, y, slot, std::sqrt(SquaredDistance(colour, PaletteColour(slot))), {}};
            record.far = record.replacement.distance > options_.maxDistance;
            record.ownFault = FaultOfColourAlone(colour).has_value();
            if (!record.ownFault && NearThePalette(colour)) nearColours_.push_back(colour);
            if (curve_ && !record.ownFault)
                if (const auto undone = curve_->Undo(colour)) record.curveSlot = FindPaletteIndex(*undone);
            records_.push_back(std::move(record));
        }
        met = {key, at->second};
        return records_[at->second];
    }

    struct Recent {
        std::uint32_t key = 0;  // the colour's word + 1; 0 for none
        std::uint32_t index = 0;
    };

    Picture& picture_;
    const FixOptions& options_;
    const ProfileCurve* curve_;
    const CancelCheck& cancel_;
    int width_;
    int height_;
    bool whole_;
    std::array<Decoded, kRing> ring_;
    int decodedRows_ = 0;
    std::vector<MarkedRow> views_;
    std::vector<int> scratch_;
    std::vector<Colour> piece_;
    std::vector<ColourRecord> records_;
    std::unordered_map<Colour, std::uint32_t> index_;
    std::array<Recent, 4096> recent_{};
    std::vector<Colour> nearColours_;
    std::uint64_t farPixels_ = 0;
};

// Whether following the curve changes any pixel of the pass; where it does
// not, the pixels it agrees with are said to follow it.
bool CurveChangesSomething(std::vector<ColourRecord>& records, const ProfileCurve& curve) {
    for (const ColourRecord& record : records) {
        if (record.ownFault) continue;
        const auto undone = curve.Undo(record.replacement.colour);
        if (!undone) continue;
        const int slot = FindPaletteIndex(*undone);
        for (const auto& share : record.replacement.shares)
            if (share.slot != slot || share.rule != FixRule::Nearest) return true;
    }
    for (ColourRecord& record : records)
        if (!record.ownFault && curve.Undo(record.replacement.colour))
            for (auto& share : record.replacement.shares) share.rule = FixRule::CurveUndone;
    return false;
}

}  // namespace

const char* FixRuleWords(FixRule rule) {
    switch (rule) {
        case FixRule::Nearest: return "nearest";
        case FixRule::HardEdge: return "edge kept hard";
        case FixRule::CurveUndone: return "curve undone";
    }
    return "";
}

FixPlan RepairPicture(Picture& picture, const FixOptions& options, const RepairedRowsTaker& take,
                      const CancelCheck& cancel) {
    std::optional<ProfileCurve> curve;
    for (;;) {
        Pass pass(picture, options, curve ? &*curve : nullptr, cancel);
        FixPlan plan;
        try {
            take([&pass](int y, int firstColumn, std::span<std::uint8_t> slots) { pass.Slots(y, firstColumn, slots); },
                 [&] {
                     pass.Finished();
                     if (curve || options.nearestOnly) return;
                     curve = FindProfileCurve(pass.NearColours(), pass.Records().size());
                     if (curve && CurveChangesSomething(pass.Records(), *curve)) throw StartOver{};
                 });
            plan.verdict = FixPlan::Verdict::Ready;
        } catch (const StartOver&) {
            continue;
        } catch (const Abandoned& abandoned) {
            plan.verdict = abandoned.verdict;
            if (plan.verdict == FixPlan::Verdict::TooManyColours) return plan;
        }
        for (ColourRecord& record : pass.Records()) {
            if (plan.verdict == FixPlan::Verdict::TooFar) {
                const auto& shares = record.replacement.shares;
                if (record.far && std::any_of(shares.begin(), shares.end(),
                                              [](const Replacement::Share& s) { return s.rule == FixRule::Nearest; }))
                    plan.tooFar.push_back(record.replacement);
            }
            plan.replacements.push_back(std::move(record.replacement));
        }
        return plan;
    }
}

FixPlan WriteRepairedPicture(Picture& picture, const FixOptions& options, const std::string& outPath,
                             const CancelCheck& cancel) {
    return RepairPicture(
        picture, options,
        [&](const IndexedRowSource& rows, const RowsFinished& finished) {
            WriteIndexedBitmap(outPath, picture.Width(), picture.Height(), BabyzColours, rows, finished,
                               options.pieceWidth);
        },
        cancel);
}

}  // namespace tintwell
