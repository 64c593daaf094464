#include "analysis/off_palette.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "analysis/colour_set.h"
#include "conversion/palette.h"

namespace tintwell {

namespace {

// The pixels of colours not listed are those of no listed colour.
OffPaletteSurvey Tallied(OffPaletteSurvey survey, const std::vector<std::uint64_t>& counts, std::uint64_t wrongPixels) {
    survey.morePixels = wrongPixels;
    for (std::size_t i = 0; i < survey.listed.size(); ++i) {
        survey.listed[i].count = counts[i + 1];
        survey.morePixels -= counts[i + 1];
    }
    return survey;
}

// FindPaletteIndex's answer, and 1 for a colour not in the palette, else 0,
// in arithmetic alone: written as a comparison, the compiler makes a branch
// of it, which a picture mixing Babyz and wrong pixels at random mispredicts
// at every other pixel.
struct SlotAndMiss {
    std::int32_t slot;
    std::uint32_t miss;
};

SlotAndMiss FindSlotWithoutBranch(Colour colour) {
    const std::uint32_t entry = detail::kLookupTable[detail::BucketOf(colour)];
    // The slot's byte shifted out; negated in 64 bits, only a difference of
    // 0 leaves the top bit clear.
    const std::uint64_t difference = static_cast<std::uint32_t>((entry ^ colour.RedLowWord()) << 8);
    const auto miss = static_cast<std::uint32_t>((0 - difference) >> 63);
    return {static_cast<std::int32_t>((entry >> 24) | (0u - miss)), miss};
}

// Of 2^14, from a colour's word: the bit within its 64 is the one the colour
// set's word for it is shifted by, so that a loop testing both shifts once.
struct FilterBit {
    std::uint32_t word;
    std::uint32_t bit;
};
FilterBit FilterBitOf(Colour colour) {
    const std::uint32_t w = colour.RedLowWord();
    return {((w >> 6) ^ (w >> 16)) & 255, w & 63};
}

// A colour met lately. It holds the pixels met since it came, added to its
// colour's count when another takes its place, so that a pixel met again
// costs one addition in the table; eight bytes, so that the table of 4096
// stays in the processor's nearest cache.
struct Recent {
    std::uint32_t key = 0;  // the colour's word + 1; 0 for none
    std::uint32_t pending = 0;
};

std::uint32_t RecentAt(std::uint32_t key, int shift) { return (key * 0x9E3779B1u) >> shift; }

// How far a pass of FindSlotsThroughRecent came: the pixels it read, up to
// the first whose colour the table does not hold, and the wrong ones.
struct RecentPass {
    std::size_t read;
    std::size_t wrong;
};

// Each pixel's slot from the table of recent colours alone, counted there,
// until a colour it does not hold. Nothing is called in the loop, so that
// what it needs stays in registers.
[[gnu::noinline]] RecentPass FindSlotsThroughRecent(const Colour* row, std::size_t first, std::size_t count,
                                                    std::int16_t* slots, std::uint32_t* wrongAt, std::size_t wrong,
                                                    Recent* recent, const std::int16_t* recentSlot, int shift) {
    for (std::size_t i = first; i < count; ++i) {
        const std::uint32_t key = row[i].RedLowWord() + 1;
        const std::uint32_t at = RecentAt(key, shift);
        if (recent[at].key != key) [[unlikely]]
            return {i, wrong};
        const std::int16_t slot = recentSlot[at];
        slots[i] = slot;
        wrongAt[wrong] = static_cast<std::uint32_t>(i);
        wrong += static_cast<std::uint16_t>(slot) >> 15;
        ++recent[at].pending;
    }
    return {count, wrong};
}

// How many pixels ahead the set's word for a wrong pixel is asked for.
constexpr std::size_t kSetAhead = 16;

// What a pass of FindSlotsIntoSet found: wrong pixels, colours new to the
// set, and wrong pixels of colours met before.
struct SetPass {
    std::size_t wrong = 0;
    std::size_t fresh = 0;
    std::size_t again = 0;
};

// Each pixel's slot into slots, the columns of the wrong ones into wrongAt
// and their colours into the set, with no branch on either; the colours new
// to it into firstSeen, and those of the other wrong pixels into metAgain, to
// be looked for among the listed ones. Kept apart from the survey's other
// work, so that what the loop needs stays in registers.
template <bool kAheadInRow>
[[gnu::noinline]] SetPass FindSlotsIntoSet(const Colour* row, std::size_t first, std::size_t end, std::int16_t* slots,
                                           std::uint32_t* wrongAt, Colour* firstSeen, Colour* metAgain, ColourSet& seen,
                                           SetPass pass) {
    // Each output by a pointer of its own, moved on by 0 or 1: fewer values
    // live than bases and counts, so that all stay in registers.
    std::uint32_t* wrongEnd = wrongAt + pass.wrong;
    Colour* freshEnd = firstSeen + pass.fresh;
    Colour* againEnd = metAgain + pass.again;
    for (std::size_t i = first; i < end; ++i) {
        // The set's word for the pixel a few ahead is fetched while this one
        // is looked at: they are met at random, mostly outside the caches.
        if constexpr (kAheadInRow) seen.Prefetch(row[i + kSetAhead]);
        const Colour colour = row[i];
        const auto [slot, miss] = FindSlotWithoutBranch(colour);
        slots[i] = static_cast<std::int16_t>(slot);
        *wrongEnd = static_cast<std::uint32_t>(i);
        wrongEnd += miss;
        // Babyz pixels go in too, which is cheaper than leaving them out:
        // no wrong colour is ever asked for under their bits.
        const std::uint32_t isNew = seen.InsertUnnoted(colour) & miss;
        *freshEnd = colour;
        freshEnd += isNew;
        *againEnd = colour;
        againEnd += miss - isNew;
    }
    pass.wrong = static_cast<std::size_t>(wrongEnd - wrongAt);
    pass.fresh = static_cast<std::size_t>(freshEnd - firstSeen);
    pass.again = static_cast<std::size_t>(againEnd - metAgain);
    return pass;
}

}  // namespace

OffPaletteSurvey SurveyOffPalette(Picture& picture, const SurveyOptions& options, const CancelCheck& cancel,
                                  SurveyWatcher* watcher) {
    OffPaletteSurvey survey;
    ColourSet seen;
    std::unordered_map<Colour, std::uint32_t> listedIndex;
    const auto width = static_cast<std::size_t>(std::max(picture.Width(), 0));
    const std::size_t piece = std::min(width, static_cast<std::size_t>(std::max(options.pieceWidth, 1)));
    // The watcher keeps the rows it is handed: only rows read whole.
    const bool handRows = watcher && piece == width;
    std::vector<Colour> row(piece);
    std::vector<std::int16_t> slots(handRows ? width : piece);
    // Where in the piece its wrong pixels are: the slots are found for a whole
    // piece first, with no branch on whether each pixel is Babyz, since a
    // picture that mixes both at random would make every guess a coin toss.
    WrongColumns wrongAt(piece);
    std::size_t wrongInRow = 0;  // of a row handed over whole
    std::vector<std::uint8_t> opacity;
    std::vector<Colour> firstSeen(piece);
    std::vector<Colour> metAgain;  // for pieces read through the set alone
    // Pixels of each listed colour at 1 + its index. 0 stands for the others
    // and for Babyz colours: what the table of recent colours hands it is
    // never read, and a picture of noise adds nothing to it pixel by pixel
    // (a count each pixel would wait on the one before for).
    std::vector<std::uint64_t> counts(1, 0);
    std::uint64_t wrongPixels = 0;
    // A picture all wrong repeats a few colours at every pixel, seldom in
    // runs: the colours met last, each in a slot of its own hash (Recent),
    // save the set and the map at nearly every pixel.
    // Up to 4096 of them, fewer for a small picture, which has few colours
    // to remember and would spend more on clearing the table than on its pixels.
    int recentBits = 6;
    while (recentBits < 12 &&
           (std::uint64_t{1} << (recentBits + 4)) <
               static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(std::max(picture.Height(), 0)))
        ++recentBits;
    std::vector<Recent> recent(std::size_t{1} << recentBits);
    // The palette slot of each one's colour, -1 for a wrong one: rows of few
    // colours, Babyz and wrong mixed, are read through this table alone.
    std::vector<std::int16_t> recentSlot(recent.size(), -1);
    // Where each one's pixels are counted: 1 + its index if listed, else 0.
    std::vector<std::uint32_t> recentCounter(recent.size(), 0);
    const int recentShift = 32 - recentBits;
    const auto recentAt = [&](std::uint32_t key) { return RecentAt(key, recentShift); };
    const auto flushRecent = [&] {
        for (std::size_t at = 0; at < recent.size(); ++at) {
            counts[recentCounter[at]] += recent[at].pending;
            recent[at].pending = 0;
        }
    };
    // A colour in the table in place of the one there, whose pixels are counted.
    const auto putRecent = [&](std::uint32_t at, std::uint32_t key, std::uint32_t counter, std::int16_t slot) {
        counts[recentCounter[at]] += recent[at].pending;
        recent[at] = {key, 0};
        recentCounter[at] = counter;
        recentSlot[at] = slot;
    };
    // The pending counts are flushed before they could overflow.
    std::uint64_t readSinceFlush = 0;
    // A bit for the listed colours' hashes: most colours met again are not
    // listed, and this tells so without a look in the map.
    std::array<std::uint64_t, 256> listedFilter{};
    const auto maybeListed = [&](Colour colour) -> std::uint64_t {
        const auto [word, bit] = FilterBitOf(colour);
        return listedFilter[word] >> bit & 1;
    };
    const auto counterOf = [&](Colour colour) -> std::uint32_t {
        const auto found = listedIndex.find(colour);
        return found != listedIndex.end() ? found->second : 0;
    };
    const auto listOneByOne = [&] { return survey.listed.size() < options.limit || options.stopBeyondLimit; };
    // A wrong colour not in the table, met at (x, y): whether it is new, listed
    // or counted, then in the table in place of what was there. Colours first
    // seen once the list is full are gathered in firstSeen, `fresh` of them.
    // False when the survey stops at it.
    std::size_t fresh = 0;
    const auto meet = [&](Colour colour, std::uint32_t key, std::size_t at, std::size_t x, int y) {
        std::uint32_t counter = 0;
        if (seen.Insert(colour)) {
            if (survey.listed.size() < options.limit) {
                counter = static_cast<std::uint32_t>(counts.size());
                listedIndex.emplace(colour, counter);
                const auto [word, bit] = FilterBitOf(colour);
                listedFilter[word] |= std::uint64_t{1} << bit;
                counts.push_back(0);
                survey.listed.push_back({colour, 0, static_cast<int>(x), y});
                if (watcher) watcher->FirstSight(colour);
            } else if (options.stopBeyondLimit) {
                ++survey.moreColours;
                return false;
            } else {
                firstSeen[fresh++] = colour;
            }
        } else if (maybeListed(colour)) {
            counter = counterOf(colour);
        }
        putRecent(at, key, counter, -1);
        return true;
    };
    // Rows are read in one of three ways, chosen by how the last piece went:
    // through the palette's own table first; where wrong pixels are many and
    // their colours few, through the table of recent colours alone, which
    // then knows nearly every pixel's slot and counts it in the same look;
    // where nearly all are colours not met before, straight into the set.
    enum class Way { kPalette, kRecent, kSet };
    Way way = Way::kPalette;
    for (int y = 0; y < picture.Height(); ++y) {
        if (cancel) cancel();
        if (handRows) {
            if (y > 0) watcher->GiveBack(row, slots, wrongAt);
            row.resize(width);  // handed over to the watcher last time
            slots.resize(width);
            wrongAt.resize(piece);
        }
        for (std::size_t first = 0; first < width; first += piece) {
            const std::size_t count = std::min(piece, width - first);
            picture.ReadRow(y, static_cast<int>(first), {row.data(), count});
            // Slots are kept by column for the watcher, by the piece's place
            // otherwise.
            std::int16_t* pieceSlots = slots.data() + (handRows ? first : 0);
            std::size_t wrong = 0;
            fresh = 0;
            if (way == Way::kRecent) {
                std::size_t unknown = 0;
                for (std::size_t i = 0;;) {
                    const RecentPass pass =
                        FindSlotsThroughRecent(row.data(), i, count, pieceSlots, wrongAt.data(), wrong, recent.data(),
                                               recentSlot.data(), recentShift);
                    wrong = pass.wrong;
                    i = pass.read;
                    if (i == count) break;
                    // A colour the table does not hold goes in, and the pass
                    // goes on from its pixel.
                    ++unknown;
                    const Colour colour = row[i];
                    const std::uint32_t key = colour.RedLowWord() + 1;
                    const std::uint32_t at = recentAt(key);
                    const std::int32_t slot = FindPaletteIndex(colour);
                    if (slot >= 0) {
                        putRecent(at, key, 0, static_cast<std::int16_t>(slot));
                    } else if (!meet(colour, key, at, first + i, y)) {
                        flushRecent();
                        return Tallied(std::move(survey), counts, wrongPixels + wrong);
                    }
                }
                // Many colours the table does not hold: back to the palette's.
                if (unknown * 16 > count) way = Way::kPalette;
            } else if (way == Way::kSet) {
                // Nearly every pixel wrong, nearly every one a colour not met
                // before, the list full: each wrong pixel goes to the set in
                // the same loop that finds it, with no branch on either.
                metAgain.resize(piece);
                seen.NoteWrittenAll();
                const std::size_t ahead = count - std::min(count, kSetAhead);
                SetPass pass = FindSlotsIntoSet<true>(row.data(), 0, ahead, pieceSlots, wrongAt.data(),
                                                      firstSeen.data(), metAgain.data(), seen, {});
                pass = FindSlotsIntoSet<false>(row.data(), ahead, count, pieceSlots, wrongAt.data(), firstSeen.data(),
                                               metAgain.data(), seen, pass);
                for (const Colour colour : std::span(metAgain).first(pass.again))
                    if (maybeListed(colour)) ++counts[counterOf(colour)];
                wrong = pass.wrong;
                fresh = pass.fresh;
                // Few new colours among many met again: the table may know them.
                if (fresh * 16 < wrong || wrong * 2 < count) way = Way::kPalette;
            } else {
                for (std::size_t i = 0; i < count; ++i) {
                    const auto [slot, miss] = FindSlotWithoutBranch(row[i]);
                    pieceSlots[i] = static_cast<std::int16_t>(slot);
                    wrongAt[wrong] = static_cast<std::uint32_t>(i);
                    wrong += miss;
                }
                std::size_t unknown = 0;
                // The set's words for the pixels a few ahead are fetched while
                // these are looked at.
                constexpr std::size_t kAhead = kSetAhead;
                for (std::size_t k = 0; k < std::min(wrong, kAhead); ++k) seen.Prefetch(row[wrongAt[k]]);
                std::size_t k = 0;
                // While colours are still listed, or when the survey stops at
                // the first beyond the list: one by one.
                for (; k < wrong && listOneByOne(); ++k) {
                    if (k + kAhead < wrong) seen.Prefetch(row[wrongAt[k + kAhead]]);
                    const std::size_t i = wrongAt[k];
                    const Colour colour = row[i];
                    // Keyed by the colour's word as it lies in memory: no
                    // channel is moved for it.
                    const std::uint32_t key = colour.RedLowWord() + 1;
                    const std::uint32_t at = recentAt(key);
                    if (recent[at].key != key) {
                        ++unknown;
                        if (!meet(colour, key, at, first + i, y)) {
                            flushRecent();
                            return Tallied(std::move(survey), counts, wrongPixels + k);
                        }
                    }
                    ++recent[at].pending;
                }
                // Once the list is full, a colour seen first is only counted
                // and handed on: collected without a branch, which a picture
                // of noise would take at random, and handed over together.
                for (; k < wrong; ++k) {
                    const Colour colour = row[wrongAt[k]];
                    const std::uint32_t key = colour.RedLowWord() + 1;
                    const std::uint32_t at = recentAt(key);
                    Recent& met = recent[at];
                    if (met.key != key) {
                        ++unknown;
                        // Where the table misses, it mostly misses again a few
                        // pixels on: only then is the set's word asked for ahead.
                        seen.Prefetch(row[wrongAt[std::min(k + kAhead, wrong - 1)]]);
                        const bool added = seen.Insert(colour);
                        firstSeen[fresh] = colour;
                        fresh += added;
                        std::uint32_t counter = 0;
                        if (static_cast<std::uint64_t>(!added) & maybeListed(colour)) counter = counterOf(colour);
                        putRecent(at, key, counter, -1);
                    }
                    ++met.pending;
                }
                // Many wrong pixels whose colours the table mostly knows; or,
                // once the list is full, mostly does not.
                way = Way::kPalette;
                if (wrong * 8 >= count && unknown * 16 <= wrong)
                    way = Way::kRecent;
                else if (wrong * 2 >= count && unknown * 4 >= wrong * 3 && !listOneByOne())
                    way = Way::kSet;
            }
            survey.moreColours += fresh;
            wrongPixels += wrong;
            wrongInRow = wrong;
            if (watcher && fresh > 0) watcher->FirstSights({firstSeen.data(), fresh});
        }
        if (handRows) {
            // Opacity only matters at wrong pixels: a row without any reads none.
            std::span<const std::uint8_t> rowOpacity;
            if (wrongInRow > 0) {
                opacity.resize(width);
                if (picture.ReadOpacity(y, 0, opacity)) rowOpacity = opacity;
            }
            wrongAt.resize(wrongInRow);
            watcher->Row(std::move(row), std::move(slots), std::move(wrongAt), rowOpacity);
        }
        readSinceFlush += width;
        if (readSinceFlush >= std::uint64_t{1} << 31) {
            flushRecent();
            readSinceFlush = 0;
        }
    }
    flushRecent();
    return Tallied(std::move(survey), counts, wrongPixels);
}

}  // namespace tintwell
