#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/colour_set.h"
#include "analysis/off_palette.h"
#include "analysis/smoothing.h"
#include "bitmap/file_traits.h"
#include "conversion/picture.h"

namespace tintwell {

// What can make a picture's colours miss the palette, as far as the colours
// themselves tell. Faults whose mark is in each colour alone come first, and
// a colour they explain is not counted again for the others:
enum class Fault {
    // The low two bits of every channel are clear, and c | c >> 5 in each
    // channel gives a Babyz colour.
    WidenedByShifting,
    // Saved as 16-bit 5-6-5: red and blue are Babyz values, and green is a
    // 6-bit value widened by repeating its top bits whose top 5 bits give the
    // Babyz green, which a 5-bit channel would have kept.
    GreenInSixBits,
    // The standard 16-colour Windows palette: its dark colours and greys
    // (800000 ... C0C0C0), where the Babyz palette has 7B and BD.
    WindowsPalette,
    // Then those told by the picture around a colour, or by all of them. The
    // colour is at a pixel that is not fully opaque: an edge blended into a
    // transparent background, or colours kept under transparent pixels.
    Transparency,
    // Many wrong colours in the 8 x 8 blocks of JPEG compression: in a flat
    // area each block moved by a little of its own (see CauseFinder::Finish).
    // Colours JPEG changed also look smoothed or moved by a curve, so those
    // two are not said then.
    LossyCompression,
    // Smoothing made the colour between two Babyz colours around it, at one
    // of its first kSmoothingLooks pixels with Babyz colours around (see
    // SmoothedBetween in smoothing.h).
    SmoothedEdges,
    // Such a colour is within kProfileReachPerChannel of its nearest Babyz
    // colour, and one curve, rising and moving every value the same way (all
    // lighter or all darker), takes each channel of that nearest colour to the
    // colour's own, for three colours at least.
    ColourProfile,
};

// What a fault is, in the program's words: a few words for check's line,
// then for the page what happened and what to do about it in a paint program.
struct CauseWords {
    Fault fault;
    const char* name;
    const char* what;
    const char* todo;
};

// Every fault's words, in the order of Fault.
std::span<const CauseWords> AllCauseWords();
const CauseWords& WordsOf(Fault fault);

// The paint programs artists use, whose own steps the advice names.
enum class Maker { Gimp, Krita, Photoshop, PaintNet, Aseprite, ProMotion, GraphicsGale, MsPaint, ImageMagick };

// The program that saved a picture: as the file names it, or guessed from
// what it wrote the way only that program does.
struct MakerGuess {
    Maker maker;
    bool guessed;  // from the file's traits, not from a name in it

    bool operator==(const MakerGuess&) const = default;
};

// The program a Software text names ("GIMP 2.10.34", "Adobe Photoshop 24.1
// (Windows)", "paint.net 5.0.9"), if it is one of the above.
std::optional<Maker> MakerNamed(std::string_view software);
// The program that saved the file: named, or else told by its traits (a
// bitmap with a version 5 header, which GIMP writes by default, a PNG with
// Krita's built-in profile or ImageMagick's date texts); none if neither.
std::optional<MakerGuess> MakerOf(const FileTraits& traits);
const char* MakerName(Maker maker);

// What to do against the fault in that program, in its own words; empty
// where it has nothing of its own beyond the fault's own words.
std::string_view AdviceFor(Maker maker, Fault fault);

// How near its Babyz colour a colour must be, in channel values of each
// channel, for a colour profile or gamma to be taken as what moved it.
inline constexpr int kProfileReachPerChannel = 12;

// A fault that explains `colours` of a picture's wrong colours: all of them,
// or at least half.
struct LikelyCause {
    Fault fault;
    std::uint64_t colours;
    bool explainsAll;

    bool operator==(const LikelyCause&) const = default;
};

// How many pixels of a colour, each with two Babyz colours around it, smoothing
// looks at before it takes that colour as not smoothed: a colour that smoothing
// made lies between its neighbours at nearly every pixel, so its first looks
// tell, and a picture with a colour in many places costs no more than one
// with it in a few.
inline constexpr int kSmoothingLooks = 64;

// Whether the colour's own channels show a fault (the first three of Fault),
// whatever the picture around it.
std::optional<Fault> FaultOfColourAlone(Colour colour);

// The curve that a colour profile or gamma moved the colours by, as
// ColourProfile finds it from the wrong colours near the palette: for each
// channel value of a Babyz colour, the value it became.
struct ProfileCurve {
    std::array<int, 256> to{};
    std::array<bool, 256> used{};  // the values the curve was found for

    // The Babyz colour the curve takes to `colour`, if there is one; between
    // the values it was found for, the curve runs straight.
    std::optional<Colour> Undo(Colour colour) const;
};

// The curve that explains at least three of `nearColours` (colours within
// kProfileReachPerChannel of the palette) and at least half of a picture's
// `wrongColours`, or none.
std::optional<ProfileCurve> FindProfileCurve(const std::vector<Colour>& nearColours, std::uint64_t wrongColours);

// Whether some palette colour is within kProfileReachPerChannel per channel of `colour`.
bool NearThePalette(Colour colour);

namespace detail {
// The quick looks the cause finder takes at each new colour, channel by
// channel: false where FaultOfColourAlone finds none (true where it may),
// and the same as NearThePalette.
bool ChannelsAllowFaultOfColourAlone(Colour colour);
bool ChannelsNearThePalette(Colour colour);
}  // namespace detail

// Finds the likely causes from the rows of a survey (see off_palette.h),
// holding five rows, three bits for every possible colour, and a count of
// looks for each colour looked at for smoothing.
// Its work grows with the wrong pixels, not with the picture. Rows wider than
// a piece are not handed over, so smoothing, transparency and JPEG's blocks,
// which need the rows, are not looked for in them; the other faults are.
class CauseFinder final : public SurveyWatcher {
public:
    // `smoothingLooks` is kSmoothingLooks but for a test that compares with
    // looking at every pixel (0).
    explicit CauseFinder(int width, int smoothingLooks = kSmoothingLooks)
        : width_(width), smoothingLooks_(smoothingLooks) {}

    void FirstSight(Colour colour) override;
    void FirstSights(std::span<const Colour> colours) override;
    void Row(std::vector<Colour> colours, std::vector<std::int16_t> slots, WrongColumns wrongColumns,
             std::span<const std::uint8_t> opacity) override;
    void GiveBack(std::vector<Colour>& colours, std::vector<std::int16_t>& slots, WrongColumns& wrongColumns) override;

    // The faults that explain the colours, in the order of Fault; none for a
    // clean picture or for colours that no fault explains.
    std::vector<LikelyCause> Finish();

private:
    struct Rows {
        std::vector<Colour> colours;
        std::vector<std::int16_t> slots;
        WrongColumns wrongColumns;
    };

    // Looks for smoothing at the wrong pixels of recentRows_[row].
    void LookForSmoothingInRow(int row);
    // Counts where the new row's wrong pixels meet Babyz ones and each other.
    void CountBlockBorders(const Rows& row);
    void NoteTranslucent(const Rows& row, std::span<const std::uint8_t> opacity);
    void Settle(Colour colour);
    // Counts the colour's fault of its own, if it has one, and settles it.
    bool CountFaultOfItsOwn(Colour colour);

    int width_;
    int smoothingLooks_;
    int rowsSeen_ = 0;
    // The rows read last, up to kSmoothingReachPixels above and below the one
    // looked at.
    std::deque<Rows> recentRows_;
    std::optional<Rows> spare_;  // the row that last left recentRows_, for the survey's next
    std::vector<SlottedRow> views_;
    std::vector<int> slotsAroundPixel_;    // work space of the smoothing search
    std::vector<std::uint8_t> babyzNear_;  // per column, Babyz pixels within reach in the rows around one
    ColourCounts looks_;                   // looks at each colour, in a table sized by the colours looked at
    // Colours smoothing need not look at again: explained by a fault of their
    // own or by transparency, found smoothed, or looked at smoothingLooks_ times.
    ColourSet settled_;
    std::uint64_t settledColours_ = 0;
    std::unique_ptr<ColourSet> translucent_;  // made at the first wrong pixel not opaque
    // Wrong colours seen, and those each fault explains.
    std::uint64_t wrongColours_ = 0;
    std::uint64_t shiftedColours_ = 0;
    std::uint64_t sixBitGreenColours_ = 0;
    std::uint64_t windowsPaletteColours_ = 0;
    std::uint64_t translucentColours_ = 0;
    std::uint64_t translucentAlone_ = 0;  // of those, the ones with no fault of their own
    std::uint64_t smoothedColours_ = 0;
    // Neighbours with a wrong pixel among them, within 6 per channel of each
    // other, inside an 8 x 8 block [0] and across a border [1]; and of those,
    // the pairs of one colour.
    std::array<std::uint64_t, 2> nearPairs_{};
    std::array<std::uint64_t, 2> samePairs_{};
    std::uint64_t pairsLooked_ = 0;
    std::vector<Colour> nearColours_;  // within kProfileReachPerChannel of some Babyz colour
};

// The likely causes of a picture's wrong colours, read once from the top.
std::vector<LikelyCause> LikelyCauses(Picture& picture, const CancelCheck& cancel, int pieceWidth = kRowPiecePixels);

}  // namespace tintwell
