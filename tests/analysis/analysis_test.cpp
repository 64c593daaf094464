// The colour analysis on pictures in memory, without the command line: what
// it finds is data, and it stops when told to. The command line's tests show
// the same work end to end, with its texts.
#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/causes.h"
#include "analysis/colour_map.h"
#include "analysis/colour_set.h"
#include "analysis/fix_plan.h"
#include "analysis/off_palette.h"
#include "analysis/render.h"
#include "bitmap/bitmap_reader.h"
#include "conversion/baf_reader.h"
#include "conversion/colour_text.h"
#include "conversion/conversion_run.h"
#include "conversion/output_names.h"
#include "conversion/palette.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/palette_colours.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using testing::kBlack;
using testing::kOffPalette;
using testing::kWhite;
using testing::TempDir;

Colour Rgb(std::uint32_t rrggbb) { return Colour::FromRrggbb(rrggbb); }

// Rows of colours, top first, all of one width.
PixelBuffer Drawn(const std::vector<std::vector<Colour>>& rows) {
    PixelBuffer picture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < picture.Height(); ++y) std::copy(rows[y].begin(), rows[y].end(), picture.Row(y));
    return picture;
}

TEST(SurveyTest, ListsFirstColoursByFirstPixelAndSumsUpTheRest) {
    const Colour a = Rgb(0x010203), b = Rgb(0x040506), c = Rgb(0x070809);
    PixelBuffer picture = Drawn({{kBlack, a, b, a}, {c, a, kWhite, c}});
    SurveyOptions options;
    options.limit = 2;
    const OffPaletteSurvey survey = SurveyOffPalette(picture, options, {});
    ASSERT_EQ(survey.listed.size(), 2u);
    EXPECT_EQ(survey.listed[0].colour, a);
    EXPECT_EQ(survey.listed[0].count, 3u);
    EXPECT_EQ(survey.listed[1].colour, b);
    EXPECT_EQ(survey.listed[1].x, 2);
    EXPECT_EQ(survey.listed[1].y, 0);
    EXPECT_EQ(survey.moreColours, 1u);
    EXPECT_EQ(survey.morePixels, 2u);
    PixelBuffer clean = Drawn({{kBlack, kWhite}});
    EXPECT_TRUE(SurveyOffPalette(clean, {}, {}).Clean());
}

// A picture of a few hundred wrong colours scattered among Babyz ones, each
// met many times after the list is full: every listed count, and the rest
// summed, as a plain tally of the pixels gives them.
TEST(SurveyTest, CountsEveryPixelOfAPictureOfManyColoursAsATallyDoes) {
    std::mt19937 random(5);
    std::vector<Colour> wrong;
    while (wrong.size() < 300) {
        const Colour colour = Rgb(random() & 0xFFFFFF);
        if (FindPaletteIndex(colour) < 0) wrong.push_back(colour);
    }
    PixelBuffer picture(97, 61);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.Row(y)[x] = random() % 4 == 0 ? PaletteColour(random() % 256) : wrong[random() % wrong.size()];
    struct Tally {
        std::uint64_t count = 0;
        int order = 0;
    };
    std::unordered_map<Colour, Tally> tally;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Colour colour = picture.Row(y)[x];
            if (FindPaletteIndex(colour) >= 0) continue;
            auto [it, added] = tally.try_emplace(colour, Tally{0, static_cast<int>(tally.size())});
            ++it->second.count;
        }
    for (const std::size_t limit : {std::size_t{0}, std::size_t{7}, std::size_t{299}, std::size_t{400}}) {
        SurveyOptions options;
        options.limit = limit;
        const OffPaletteSurvey survey = SurveyOffPalette(picture, options, {});
        ASSERT_EQ(survey.listed.size(), std::min(limit, tally.size()));
        std::uint64_t listedPixels = 0;
        for (std::size_t i = 0; i < survey.listed.size(); ++i) {
            const Tally& expected = tally.at(survey.listed[i].colour);
            EXPECT_EQ(expected.order, static_cast<int>(i)) << "limit " << limit;
            EXPECT_EQ(survey.listed[i].count, expected.count) << "limit " << limit;
            listedPixels += expected.count;
        }
        std::uint64_t wrongPixels = 0;
        for (const auto& [colour, t] : tally) wrongPixels += t.count;
        EXPECT_EQ(survey.moreColours, tally.size() - survey.listed.size()) << "limit " << limit;
        EXPECT_EQ(survey.morePixels, wrongPixels - listedPixels) << "limit " << limit;
    }
}

// What a watcher is shown: colours in the order first seen, and each row.
struct WatchedRows : SurveyWatcher {
    std::vector<Colour> firstSights;
    std::vector<std::vector<std::int16_t>> slots;
    std::vector<std::vector<std::uint32_t>> wrongColumns;
    void FirstSight(Colour colour) override { firstSights.push_back(colour); }
    void Row(std::vector<Colour>, std::vector<std::int16_t> rowSlots, WrongColumns columns,
             std::span<const std::uint8_t>) override {
        slots.push_back(std::move(rowSlots));
        wrongColumns.emplace_back(columns.begin(), columns.end());
    }
};

// Bands of rows of every shape the survey reads in its own way, one after
// another: Babyz only; a few wrong colours mixed at random with Babyz ones;
// a colour of its own at nearly every pixel, with the listed colours and
// Babyz ones among them; and the few again. Whatever way each row is read,
// the counts, first pixels, first sights and rows are those of a plain tally.
TEST(SurveyTest, EveryShapeOfRowGivesWhatATallyGives) {
    std::mt19937 random(9);
    const auto wrongColour = [&] {
        for (;;)
            if (const Colour colour = Rgb(random() & 0xFFFFFF); FindPaletteIndex(colour) < 0) return colour;
    };
    std::vector<Colour> few(40);
    for (Colour& colour : few) colour = wrongColour();
    constexpr int kWidth = 600;
    PixelBuffer picture(kWidth, 48);
    for (int y = 0; y < picture.Height(); ++y) {
        const int band = y / 12;
        for (int x = 0; x < kWidth; ++x) {
            Colour& pixel = picture.Row(y)[x];
            const auto pick = random() % 16;
            if (band == 0 || pick < 3)
                pixel = PaletteColour(static_cast<int>(random() % 256));
            else if (band == 2 && pick > 4)
                pixel = wrongColour();
            else
                pixel = few[random() % few.size()];
        }
    }
    struct Tally {
        std::uint64_t count = 0;
        int x = 0, y = 0;
    };
    std::unordered_map<Colour, Tally> tally;
    std::vector<Colour> order;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Colour colour = picture.Row(y)[x];
            if (FindPaletteIndex(colour) >= 0) continue;
            auto [it, added] = tally.try_emplace(colour, Tally{0, x, y});
            if (added) order.push_back(colour);
            ++it->second.count;
        }
    for (const std::size_t limit : {std::size_t{0}, std::size_t{10}, std::size_t{40}, std::size_t{5000}}) {
        SurveyOptions options;
        options.limit = limit;
        WatchedRows watched;
        const OffPaletteSurvey survey = SurveyOffPalette(picture, options, {}, &watched);
        ASSERT_EQ(survey.listed.size(), std::min(limit, order.size()));
        std::uint64_t listedPixels = 0;
        for (std::size_t i = 0; i < survey.listed.size(); ++i) {
            const OffPaletteColour& listed = survey.listed[i];
            ASSERT_EQ(listed.colour, order[i]) << "limit " << limit;
            const Tally& expected = tally.at(listed.colour);
            EXPECT_EQ(std::tie(listed.count, listed.x, listed.y), std::tie(expected.count, expected.x, expected.y))
                << "limit " << limit << ", colour " << i;
            listedPixels += listed.count;
        }
        std::uint64_t wrongPixels = 0;
        for (const auto& [colour, t] : tally) wrongPixels += t.count;
        EXPECT_EQ(survey.moreColours, order.size() - survey.listed.size()) << "limit " << limit;
        EXPECT_EQ(survey.morePixels, wrongPixels - listedPixels) << "limit " << limit;
        EXPECT_EQ(watched.firstSights, order) << "limit " << limit;
        ASSERT_EQ(watched.slots.size(), static_cast<std::size_t>(picture.Height()));
        for (int y = 0; y < picture.Height(); ++y) {
            std::vector<std::int16_t> slots;
            std::vector<std::uint32_t> wrongColumns;
            for (int x = 0; x < kWidth; ++x) {
                slots.push_back(static_cast<std::int16_t>(FindPaletteIndex(picture.Row(y)[x])));
                if (slots.back() < 0) wrongColumns.push_back(static_cast<std::uint32_t>(x));
            }
            ASSERT_EQ(watched.slots[y], slots) << "limit " << limit << ", row " << y;
            ASSERT_EQ(watched.wrongColumns[y], wrongColumns) << "limit " << limit << ", row " << y;
        }
    }
    // Stopping at the first colour beyond the list: the colours of the second
    // band are all listed, and the third band's first new colour stops it.
    SurveyOptions stop;
    stop.limit = few.size();
    stop.stopBeyondLimit = true;
    const OffPaletteSurvey stopped = SurveyOffPalette(picture, stop, {});
    ASSERT_EQ(stopped.listed.size(), few.size());
    EXPECT_EQ(stopped.moreColours, 1u);
    EXPECT_EQ(stopped.morePixels, 0u);
    for (const OffPaletteColour& listed : stopped.listed) {
        EXPECT_EQ(listed.y, tally.at(listed.colour).y);
        EXPECT_LE(listed.count, tally.at(listed.colour).count);
        EXPECT_GT(listed.count, 0u);
    }
}

TEST(SurveyTest, CancelStopsItBeforeTheNextRow) {
    PixelBuffer picture = Drawn({{kBlack}, {kOffPalette}, {kBlack}});
    int rows = 0;
    const CancelCheck cancel = [&rows] {
        if (++rows == 2) throw std::runtime_error("stop");
    };
    EXPECT_THROW(SurveyOffPalette(picture, {}, cancel), std::runtime_error);
    EXPECT_EQ(rows, 2);
}

// The tables over every colour take their memory from blocks a thread kept
// from earlier tables: each starts empty all the same, wherever the ones
// before it wrote.
TEST(ColourTablesTest, EachStartsEmptyThoughItsMemoryWasUsedBefore) {
    std::mt19937 random(9);
    std::vector<Colour> colours{Colour::FromRedLowWord(0), Colour::FromRedLowWord(0xFFFFFF)};
    // Few enough that a set keeps its block for the next rather than giving
    // it back, as after a large picture.
    while (colours.size() < 200) {
        const Colour colour = Colour::FromRedLowWord(random());
        if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
    }
    for (int round = 0; round < 3; ++round) {
        ColourSet first, second;
        ColourCounts counts;
        for (const Colour colour : colours) {
            ASSERT_FALSE(first.Contains(colour)) << "round " << round;
            first.Insert(colour);
            EXPECT_TRUE(second.Insert(colour)) << "round " << round;
            EXPECT_EQ(counts.Add(colour), 1) << "round " << round;
        }
    }
}

TEST(CausesTest, AreFaultsWithTheColoursTheyExplain) {
    // 780000 and 787878 are 7B0000 and 7B7B7B saved in 5 bits a channel and
    // widened by shifting; 123456 is no fault's.
    const Colour shifted1 = Rgb(0x780000), shifted2 = Rgb(0x787878), random = Rgb(0x123456);
    PixelBuffer allShifted = Drawn({{shifted1, kBlack, shifted2}});
    EXPECT_EQ(LikelyCauses(allShifted, {}), (std::vector<LikelyCause>{{Fault::WidenedByShifting, 2, true}}));
    PixelBuffer mostShifted = Drawn({{shifted1, random, shifted2}});
    EXPECT_EQ(LikelyCauses(mostShifted, {}), (std::vector<LikelyCause>{{Fault::WidenedByShifting, 2, false}}));
    PixelBuffer clean = Drawn({{kBlack, kWhite}});
    EXPECT_TRUE(LikelyCauses(clean, {}).empty());
    PixelBuffer noFault = Drawn({{random, kBlack}});
    EXPECT_TRUE(LikelyCauses(noFault, {}).empty());
}

// The cause finder first looks at each colour channel by channel, through
// tables built from the palette: over every colour there is, they let through
// each colour with a fault of its own and say near exactly where the plain
// search over the palette's cells does.
TEST(CausesTest, QuickLooksAgreeWithThePlainTestsForEveryColour) {
    std::uint32_t missedFaults = 0, nearDisagreements = 0, faults = 0;
    for (std::uint32_t word = 0; word < (1u << 24); ++word) {
        const Colour colour = Colour::FromRedLowWord(word);
        const bool fault = FaultOfColourAlone(colour).has_value();
        faults += fault;
        missedFaults += fault && !detail::ChannelsAllowFaultOfColourAlone(colour);
        nearDisagreements += detail::ChannelsNearThePalette(colour) != NearThePalette(colour);
    }
    EXPECT_GT(faults, 0u);
    EXPECT_EQ(missedFaults, 0u);
    EXPECT_EQ(nearDisagreements, 0u);
}

// Smoothing looks at a bounded sample of each colour's pixels; on pictures of
// a few Babyz colours, their blends and random colours, scattered or in blocks,
// it finds what looking at every pixel finds.
TEST(CausesTest, GreenInSixBitsOnlyWhereFiveBitsWouldHaveKeptTheBabyzGreen) {
    // 7B797B is 7B7B7B saved as 5-6-5 (green 30 of 63); 7B8E84 is 7B8C84's
    // (35 of 63). 7B7A7B's green is no widened 6-bit value, and 7B79AA's red
    // and blue are no Babyz colour's.
    PixelBuffer saved = Drawn({{Rgb(0x7B797B), kBlack, Rgb(0x7B8E84)}});
    EXPECT_EQ(LikelyCauses(saved, {}), (std::vector<LikelyCause>{{Fault::GreenInSixBits, 2, true}}));
    PixelBuffer others = Drawn({{Rgb(0x7B7A7B), kBlack, Rgb(0x7B79AA)}});
    EXPECT_TRUE(LikelyCauses(others, {}).empty());
}

TEST(CausesTest, SampledSmoothingAgreesWithLookingAtEveryPixel) {
    std::mt19937 random(21);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int smoothedPictures = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<Colour> colours;
        for (int i = 0; i < 2 + pick(4); ++i) colours.push_back(PaletteColour(pick(256)));
        const std::size_t babyz = colours.size();
        for (int i = 0; i < 1 + pick(5); ++i) {
            const Colour a = colours[pick(static_cast<int>(babyz))], b = colours[pick(static_cast<int>(babyz))];
            colours.push_back(pick(2) ? MakeColour(static_cast<std::uint8_t>((a.Red() + b.Red()) / 2),
                                                   static_cast<std::uint8_t>((a.Green() + b.Green()) / 2),
                                                   static_cast<std::uint8_t>((a.Blue() + b.Blue()) / 2))
                                      : Rgb(random() & 0xFFFFFF));
        }
        const int width = 1 + pick(60), height = 1 + pick(60), block = 1 + pick(4);
        PixelBuffer picture(width, height);
        std::vector<Colour> blockColours(static_cast<std::size_t>(width * height));
        for (Colour& c : blockColours) c = colours[pick(static_cast<int>(colours.size()))];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.Row(y)[x] = blockColours[y / block * width + x / block];

        CauseFinder sampled(width);
        SurveyOffPalette(picture, {}, {}, &sampled);
        CauseFinder everyPixel(width, 0);
        SurveyOffPalette(picture, {}, {}, &everyPixel);
        const auto found = sampled.Finish();
        EXPECT_EQ(found, everyPixel.Finish()) << "round " << round;
        smoothedPictures += std::any_of(found.begin(), found.end(),
                                        [](const LikelyCause& c) { return c.fault == Fault::SmoothedEdges; });
    }
    // The comparison means something only if both answers occur.
    EXPECT_GT(smoothedPictures, 30);
    EXPECT_LT(smoothedPictures, 270);
}

// Smoothing leaves a pattern of blends between the two colours that meet: a
// pixel one step off the background beside an edge, or one blend alone, was
// put there by hand.
TEST(CausesTest, SmoothingNeedsBlendsBetweenTheColoursThatMeetAlongTheEdge) {
    const Colour sky = Rgb(0xADD6F7), grass = Rgb(0x219431);
    const Colour offByOne = Rgb(0xACD6F7), blend = Rgb(0x67B594);  // halfway from sky to grass
    ASSERT_LT(FindPaletteIndex(blend), 0);
    // Six rows of sky | grass with the edge after column 2; `at` puts `colour`
    // at column 2 of the rows listed.
    const auto edge = [&](Colour colour, std::vector<int> at) {
        std::vector<std::vector<Colour>> rows(6, {sky, sky, sky, grass, grass, grass});
        for (const int y : at) rows[y][2] = colour;
        return Drawn(rows);
    };
    struct Case {
        const char* name;
        PixelBuffer picture;
        bool smoothed;
    };
    Case cases[] = {
        {"one pixel off the background beside the edge", edge(offByOne, {2}), false},
        {"a column of them", edge(offByOne, {0, 1, 2, 3, 4, 5}), false},
        {"one blend alone", edge(blend, {3}), false},
        {"blends along the edge", edge(blend, {1, 2, 3, 4}), true},
    };
    for (auto& c : cases) {
        const auto causes = LikelyCauses(c.picture, {});
        const bool smoothed = std::any_of(causes.begin(), causes.end(),
                                          [](const LikelyCause& cause) { return cause.fault == Fault::SmoothedEdges; });
        EXPECT_EQ(smoothed, c.smoothed) << c.name;
    }
}

// Rows of nearly all wrong pixels are looked at only where two Babyz pixels
// are within reach: an edge among them is still found, at either side of it.
TEST(CausesTest, SmoothingIsFoundAtAnEdgeAmongRowsOfFewBabyzPixels) {
    const Colour sky = Rgb(0xADD6F7), grass = Rgb(0x219431), blend = Rgb(0x67B594), filler = Rgb(0x123456);
    for (const int edge : {0, 97}) {
        // Sky, a blend and grass at columns edge to edge + 2 of rows 1 to 4.
        std::vector<std::vector<Colour>> rows(6, std::vector<Colour>(100, filler));
        for (int y = 1; y <= 4; ++y) {
            rows[y][edge] = sky;
            rows[y][edge + 1] = blend;
            rows[y][edge + 2] = grass;
        }
        PixelBuffer picture = Drawn(rows);
        EXPECT_EQ(LikelyCauses(picture, {}), (std::vector<LikelyCause>{{Fault::SmoothedEdges, 1, false}}))
            << "edge at " << edge;
    }
}

// A picture in memory all of whose pixels are half opaque.
class HalfOpaque final : public Picture {
public:
    explicit HalfOpaque(PixelBuffer pixels) : pixels_(std::move(pixels)) {}
    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }
    using Picture::ReadRow;
    void ReadRow(int y, int firstColumn, std::span<Colour> piece) override { pixels_.ReadRow(y, firstColumn, piece); }
    Colour Pixel(int x, int y) override { return pixels_.Pixel(x, y); }
    bool ReadOpacity(int, int, std::span<std::uint8_t> piece) override {
        std::fill(piece.begin(), piece.end(), std::uint8_t{128});
        return true;
    }

private:
    PixelBuffer pixels_;
};

// Flat 8 x 8 blocks of wrong colours a step apart, as a JPEG leaves them,
// every pixel half opaque, and a few blocks of a colour with a fault of its
// own: each colour is explained once, and no cause claims more colours than
// the picture has.
TEST(CausesTest, AColourWithAFaultOfItsOwnIsNotExplainedTwice) {
    constexpr int kBlocks = 8;
    PixelBuffer pixels(8 * kBlocks, 8 * kBlocks);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < pixels.Height(); ++y)
        for (int x = 0; x < pixels.Width(); ++x) {
            const int bx = x / 8, by = y / 8;
            // Blocks on the diagonal shifted: 16-bit colour widened by shifting.
            const Colour colour = bx == by ? Rgb(0x780000 + 0x000800 * static_cast<std::uint32_t>(bx))
                                           : Rgb(0x654321 + 0x020000 * static_cast<std::uint32_t>(bx) +
                                                 0x000200 * static_cast<std::uint32_t>(by));
            ASSERT_LT(FindPaletteIndex(colour), 0) << colour.Rrggbb();
            pixels.Row(y)[x] = colour;
            colours.insert(colour.Rrggbb());
        }
    ASSERT_TRUE(FaultOfColourAlone(pixels.Pixel(0, 0)));
    HalfOpaque picture(std::move(pixels));
    const std::vector<LikelyCause> causes = LikelyCauses(picture, {});
    EXPECT_NE(std::find(causes.begin(), causes.end(), LikelyCause{Fault::Transparency, colours.size(), true}),
              causes.end());
    for (const LikelyCause& cause : causes) EXPECT_LE(cause.colours, colours.size()) << static_cast<int>(cause.fault);
}

// Around a wrong pixel with a wrong neighbour, up to six Babyz colours are a
// look, which the caller counts; more are none, and leave nothing behind to
// count, however early the search stops.
TEST(CausesTest, MoreThanSixBabyzColoursAroundAPixelAreNoLook) {
    for (const std::size_t distinct : {std::size_t{6}, std::size_t{7}, std::size_t{23}}) {
        constexpr int kSide = 2 * kSmoothingReachPixels + 1;
        std::vector<std::vector<Colour>> colours(kSide, std::vector<Colour>(kSide));
        std::vector<std::vector<std::int16_t>> slots(kSide, std::vector<std::int16_t>(kSide));
        std::size_t next = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Distinct slots first, then the first one again.
                const int slot = static_cast<int>(next < distinct ? next : 0);
                ++next;
                colours[y][x] = PaletteColour(slot * 10);
                slots[y][x] = static_cast<std::int16_t>(slot * 10);
            }
        for (const int x : {kSmoothingReachPixels, kSmoothingReachPixels + 1}) {
            colours[kSmoothingReachPixels][x] = Rgb(0x7F7F7F);
            slots[kSmoothingReachPixels][x] = -1;
        }
        std::vector<SlottedRow> rows;
        for (int y = 0; y < kSide; ++y) rows.push_back({colours[y].data(), slots[y].data()});
        std::vector<int> scratch{99};
        EXPECT_FALSE(SmoothedBetween(rows, kSmoothingReachPixels, kSide, kSmoothingReachPixels, scratch));
        EXPECT_EQ(scratch.size(), distinct <= 6 ? distinct : 0u) << distinct << " Babyz colours around";
    }
}

// Smoothing needs the rows around a pixel, which rows read in pieces are not
// kept for: it is not looked for in them, while the faults each colour shows
// alone still count.
TEST(CausesTest, RowsReadInPiecesTellEveryFaultButSmoothing) {
    const Colour blend = Rgb(0x7F7F7F);  // halfway from black to white
    ASSERT_LT(FindPaletteIndex(blend), 0);
    const Colour shifted = Rgb(0x780000);
    const std::vector<Colour> row{kBlack, kBlack, kBlack, kBlack, blend, kWhite, kWhite, kWhite, kWhite};
    std::vector<Colour> withShifted = row;
    withShifted[8] = shifted;
    PixelBuffer picture = Drawn({row, row, withShifted, row, row});
    EXPECT_EQ(LikelyCauses(picture, {}),
              (std::vector<LikelyCause>{{Fault::WidenedByShifting, 1, false}, {Fault::SmoothedEdges, 1, false}}));
    EXPECT_EQ(LikelyCauses(picture, {}, 4), (std::vector<LikelyCause>{{Fault::WidenedByShifting, 1, false}}));
}

// Every work that reads a whole picture gives the same from rows read in
// pieces as from rows read whole: pieces of one pixel, pieces that split the
// rows unevenly, a row and a half. Read from a bitmap file, so that the pieces
// come through the reader the command line uses.
TEST(PiecesTest, EveryWorkGivesTheSameFromPiecesAsFromWholeRows) {
    const TempDir dir;
    constexpr int kWidth = 23;
    constexpr int kHeight = 5;
    std::mt19937 random(3);
    std::vector<Colour> clean(kWidth * kHeight);
    for (Colour& colour : clean) colour = PaletteColour(static_cast<int>(random() % 256));
    std::vector<Colour> wrong = clean;
    wrong[3 * kWidth + 17] = Rgb(0x780000);  // the first wrong pixel, in a piece far from the left
    wrong[4 * kWidth + 2] = Rgb(0x787878);
    wrong[4 * kWidth + 20] = Rgb(0x780000);
    const std::string cleanPath = dir.File("clean.bmp");
    const std::string wrongPath = dir.File("wrong.bmp");
    testing::WriteBytes(cleanPath, testing::Bmp24(kWidth, kHeight, clean));
    testing::WriteBytes(wrongPath, testing::Bmp24(kWidth, kHeight, wrong));

    struct Outputs {
        std::vector<std::uint8_t> baf, rendered, map, fixed;
        ConversionOutcome outcome;
        std::vector<std::tuple<std::uint32_t, std::uint64_t, int, int>> listed;
        bool operator==(const Outputs&) const = default;
    };
    const auto run = [&](int piece) {
        Outputs out;
        StreamedBitmap cleanPicture(cleanPath);
        EXPECT_EQ(RunConversion(cleanPicture, BafPathFor(cleanPath), {.pieceWidth = piece}),
                  ConversionOutcome::Completed());
        out.baf = testing::ReadBytes(cleanPath + ".baf");
        BafReader baf(cleanPath + ".baf");
        WriteRenderedBaf(baf, kWidth, dir.File("rendered.bmp"), {}, piece);
        out.rendered = testing::ReadBytes(dir.File("rendered.bmp"));
        StreamedBitmap wrongPicture(wrongPath);
        out.outcome = RunConversion(wrongPicture, BafPathFor(wrongPath), {.pieceWidth = piece});
        SurveyOptions options;
        options.pieceWidth = piece;
        for (const auto& c : SurveyOffPalette(wrongPicture, options, {}).listed)
            out.listed.emplace_back(c.colour.Rrggbb(), c.count, c.x, c.y);
        WriteColourMap(wrongPicture, dir.File("map.bmp"), {}, piece);
        out.map = testing::ReadBytes(dir.File("map.bmp"));
        FixOptions fixOptions;
        fixOptions.pieceWidth = piece;
        WriteRepairedPicture(wrongPicture, fixOptions, dir.File("fixed.bmp"), {});
        out.fixed = testing::ReadBytes(dir.File("fixed.bmp"));
        return out;
    };
    const Outputs whole = run(kWidth);
    EXPECT_EQ(whole.outcome, ConversionOutcome::InvalidColour(17, 3, Rgb(0x780000)));
    EXPECT_EQ(whole.listed.size(), 2u);
    for (const int piece : {1, 4, 8, 22, kWidth * 3 / 2}) EXPECT_TRUE(run(piece) == whole) << "pieces of " << piece;
}

// The repair as the page takes it: every row's slots in memory.
struct Repaired {
    FixPlan plan;
    std::vector<std::uint8_t> slots;  // rows top first; empty unless Ready
};

Repaired Repair(PixelBuffer& picture, const FixOptions& options = {}) {
    Repaired repaired;
    repaired.plan =
        RepairPicture(picture, options,
                      [&](const IndexedRowSource& rows, const RowsFinished& finished) {
                          repaired.slots.assign(static_cast<std::size_t>(picture.Width() * picture.Height()), 0);
                          for (int y = 0; y < picture.Height(); ++y)
                              rows(y, 0,
                                   {repaired.slots.data() + static_cast<std::size_t>(y) * picture.Width(),
                                    static_cast<std::size_t>(picture.Width())});
                          finished();
                      },
                      {});
    if (repaired.plan.verdict != FixPlan::Verdict::Ready) repaired.slots.clear();
    return repaired;
}

TEST(FixPlanTest, GivesEachWrongColourItsNearestSlotOrSaysWhyNot) {
    PixelBuffer near = Drawn({{kBlack, Rgb(0x780000), Rgb(0x780000), kWhite}});
    const Repaired repaired = Repair(near);
    EXPECT_EQ(repaired.plan.verdict, FixPlan::Verdict::Ready);
    ASSERT_EQ(repaired.plan.replacements.size(), 1u);
    const Replacement& replaced = repaired.plan.replacements[0];
    EXPECT_EQ(replaced.slot, 1);  // 7B0000
    EXPECT_EQ(replaced.count, 2u);
    EXPECT_DOUBLE_EQ(replaced.distance, 3.0);
    EXPECT_EQ(replaced.shares, (std::vector<Replacement::Share>{{1, FixRule::Nearest, 2}}));
    EXPECT_EQ(repaired.slots, (std::vector<std::uint8_t>{0, 1, 1, 66}));

    // 4000C0 is 48 from its nearest, 6B10CE.
    PixelBuffer far = Drawn({{Rgb(0x780000), Rgb(0x4000C0)}});
    const FixPlan farPlan = Repair(far).plan;
    EXPECT_EQ(farPlan.verdict, FixPlan::Verdict::TooFar);
    ASSERT_EQ(farPlan.tooFar.size(), 1u);
    EXPECT_EQ(farPlan.tooFar[0].colour, Rgb(0x4000C0));

    PixelBuffer clean = Drawn({{kBlack}});
    EXPECT_EQ(Repair(clean).plan.verdict, FixPlan::Verdict::Clean);

    // One colour more than a fix takes, in a row of its own after the rest.
    std::vector<Colour> many;
    for (std::uint32_t i = 0; i <= kMaxFixColours; ++i) many.push_back(Rgb(0x010000 + i * 2 + 1));
    PixelBuffer tooMany = Drawn({many});
    EXPECT_EQ(Repair(tooMany).plan.verdict, FixPlan::Verdict::TooManyColours);
}

// A pink disc on green, its edge anti-aliased by 4 x 4 samples a pixel.
PixelBuffer SmoothedDisc() {
    const Colour pink = Rgb(0xF7BDF7), green = Rgb(0x219431);
    PixelBuffer picture(16, 14);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            int inside = 0;
            for (int s = 0; s < 16; ++s)
                inside += std::hypot(x + (s % 4 + 0.5) / 4 - 7.7, y + (s / 4 + 0.5) / 4 - 6.9) < 5.3;
            const auto mix = [&](int a, int b) {
                return static_cast<std::uint8_t>((a * inside + b * (16 - inside) + 8) / 16);
            };
            picture.Row(y)[x] = MakeColour(mix(pink.Red(), green.Red()), mix(pink.Green(), green.Green()),
                                           mix(pink.Blue(), green.Blue()));
        }
    return picture;
}

std::vector<std::uint8_t> SlotsOf(PixelBuffer& picture) {
    std::vector<std::uint8_t> slots;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            slots.push_back(static_cast<std::uint8_t>(FindPaletteIndex(picture.Row(y)[x])));
    return slots;
}

TEST(FixPlanTest, ASmoothedEdgeBecomesTheTwoColoursThatMeetThereAndTheFileIsTheSameRepair) {
    PixelBuffer disc = SmoothedDisc();
    const Repaired hard = Repair(disc);
    ASSERT_EQ(hard.plan.verdict, FixPlan::Verdict::Ready);
    const std::set<std::uint8_t> used(hard.slots.begin(), hard.slots.end());
    EXPECT_EQ(used, (std::set<std::uint8_t>{24, 122}));  // F7BDF7 and 219431
    for (const Replacement& r : hard.plan.replacements)
        for (const auto& share : r.shares) EXPECT_EQ(share.rule, FixRule::HardEdge) << HexOf(r.colour);
    // The nearest colour of some blends is a third colour: a stripe.
    FixOptions nearest;
    nearest.nearestOnly = true;
    nearest.maxDistance = 442;
    const Repaired soft = Repair(disc, nearest);
    const std::set<std::uint8_t> softUsed(soft.slots.begin(), soft.slots.end());
    EXPECT_GT(softUsed.size(), 2u);

    const TempDir dir;
    ASSERT_EQ(WriteRepairedPicture(disc, {}, dir.File("fixed.bmp"), {}).verdict, FixPlan::Verdict::Ready);
    PixelBuffer file = ReadBitmapFile(dir.File("fixed.bmp"));
    EXPECT_EQ(SlotsOf(file), hard.slots);
}

TEST(FixPlanTest, ColoursMovedByOneGammaAreMovedBackWhereTheNearestWouldMiss) {
    // Babyz colours through a gamma of 1.1; 7B5A31 becomes 836339, whose
    // nearest Babyz colour is 8C6331, and CECEC6 D2D2CB, nearest CECECE. No
    // other colour has CE: the curve is found between BD and E7.
    const std::vector<std::uint32_t> drawn = {0x7B0000, 0x007B00, 0x00007B, 0xBDBDBD, 0xAD6B10, 0xE7E78C, 0x219431,
                                              0x5A6B7B, 0xB552DE, 0x52A5F7, 0x9C9C9C, 0xFFC600, 0x7B5A31, 0xCECEC6};
    PixelBuffer original(static_cast<int>(drawn.size()), 2);
    PixelBuffer moved(original.Width(), 2);
    const auto gamma = [](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::lround(255 * std::pow(c / 255.0, 1 / 1.1)));
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < original.Width(); ++x) {
            const Colour c = Rgb(drawn[x]);
            original.Row(y)[x] = c;
            moved.Row(y)[x] = MakeColour(gamma(c.Red()), gamma(c.Green()), gamma(c.Blue()));
        }
    const Repaired undone = Repair(moved);
    ASSERT_EQ(undone.plan.verdict, FixPlan::Verdict::Ready);
    EXPECT_EQ(undone.slots, SlotsOf(original));
    for (const Replacement& r : undone.plan.replacements)
        for (const auto& share : r.shares) EXPECT_EQ(share.rule, FixRule::CurveUndone) << HexOf(r.colour);
    FixOptions nearest;
    nearest.nearestOnly = true;
    EXPECT_NE(Repair(moved, nearest).slots, SlotsOf(original));
}

TEST(WritersTest, CancelledPartwayLeaveNoFile) {
    const TempDir dir;
    PixelBuffer picture = Drawn({{kOffPalette}, {kBlack}, {kWhite}});
    int rows = 0;
    const CancelCheck cancel = [&rows] {
        if (++rows == 2) throw std::runtime_error("stop");
    };
    EXPECT_THROW(WriteColourMap(picture, dir.File("map.bmp"), cancel), std::runtime_error);
    rows = 0;
    EXPECT_THROW(WriteRepairedPicture(picture, {}, dir.File("fixed.bmp"), cancel), std::runtime_error);
    EXPECT_TRUE(dir.Listing().empty());

    WriteRepairedPicture(picture, {}, dir.File("fixed.bmp"), {});
    PixelBuffer fixed = ReadBitmapFile(dir.File("fixed.bmp"));
    EXPECT_EQ(fixed.Pixel(0, 0), Rgb(0xA600A6));
    EXPECT_EQ(fixed.Pixel(0, 2), kWhite);
}

}  // namespace
}  // namespace tintwell
