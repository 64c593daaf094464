#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion/colour.h"

namespace tintwell {

// Memory that starts zero, for a table over every colour. A check of many
// small pictures makes such tables for every picture: allocated fresh, each
// would cost a page fault for every 4 KiB it zeroes, far more than the picture.
// So blocks a table is done with are kept, in one pool for every worker, for
// the next tables, and a table clears only the 64-byte lines it wrote before it
// hands its block back: what a picture's tables cost grows with the picture alone.
class ZeroBlock {
public:
    explicit ZeroBlock(std::size_t bytes);
    ~ZeroBlock();
    ZeroBlock(const ZeroBlock&) = delete;
    ZeroBlock& operator=(const ZeroBlock&) = delete;

    template <typename T>
    T* As() const {
        return reinterpret_cast<T*>(data_);
    }
    // Notes that the line of byte `offset` may no longer be zero.
    void Written(std::size_t offset) { written_[offset >> 12] |= std::uint64_t{1} << (offset >> 6 & 63); }
    // Notes that any line may be: the block goes back to the system whole.
    void WrittenAll() { writtenAll_ = true; }

private:
    std::size_t bytes_;
    unsigned char* data_;
    std::uint64_t* written_;  // one bit for each 64-byte line of data_
    bool writtenAll_ = false;
};

// One bit for each of the 2^24 colours (2 MiB), so that which colours a
// picture holds costs the same whatever it holds.
class ColourSet {
public:
    ColourSet() : block_(kWords * sizeof(std::uint64_t)), words_(block_.As<std::uint64_t>()) {}

    bool Contains(Colour colour) const { return words_[colour.RedLowWord() >> 6] >> (colour.RedLowWord() & 63) & 1; }

    // Asks for the memory of `colour`'s bit ahead of a look at it: a set
    // met at random misses the processor's caches at every look.
    void Prefetch(Colour colour) const { __builtin_prefetch(words_ + (colour.RedLowWord() >> 6), 1); }

    // True if it was not there yet.
    bool Insert(Colour colour) {
        // Keyed by the colour's word as it lies in memory: no channel is moved.
        const std::uint32_t index = colour.RedLowWord() >> 6;
        std::uint64_t& word = words_[index];
        const std::uint64_t bit = std::uint64_t{1} << (colour.RedLowWord() & 63);
        const bool added = !(word & bit);
        word |= bit;
        block_.Written(index * sizeof(std::uint64_t));
        return added;
    }

    // For a picture of so many colours that its bits will be all over the
    // set: no line is noted any more, and the block goes back to the system
    // whole. Only then may InsertUnnoted be used.
    void NoteWrittenAll() { block_.WrittenAll(); }
    // The same as Insert, 1 for true, without noting the line.
    std::uint32_t InsertUnnoted(Colour colour) {
        std::uint64_t& word = words_[colour.RedLowWord() >> 6];
        const std::uint64_t before = word;
        word = before | std::uint64_t{1} << (colour.RedLowWord() & 63);
        return static_cast<std::uint32_t>(~before >> (colour.RedLowWord() & 63) & 1);
    }

private:
    static constexpr std::size_t kWords = std::size_t{1} << 18;
    ZeroBlock block_;
    std::uint64_t* words_;
};

// A count for each colour added, up to 255, in a table sized by the colours
// added: a few words for a sprite's, where a byte for every colour (16 MiB)
// kept for the next picture would come to hold a page for each colour any
// picture had.
class ColourCounts {
public:
    // Counts one more of `colour`; returns its count.
    int Add(Colour colour) {
        if (2 * (used_ + 1) > entries_.size()) Grow();
        const std::uint32_t key = colour.RedLowWord();
        for (std::size_t i = Home(key);; i = (i + 1) & (entries_.size() - 1)) {
            std::uint32_t& entry = entries_[i];
            if (entry == 0) {
                entry = key << 8 | 1;
                ++used_;
                return 1;
            }
            if (entry >> 8 == key) {
                if ((entry & 0xFF) < 255) ++entry;
                return static_cast<int>(entry & 0xFF);
            }
        }
    }

private:
    // Each entry is the colour's 24 bits above its count, never 0 once used.
    std::size_t Home(std::uint32_t key) const { return (key * 0x9E3779B1u) >> shift_; }
    void Grow();

    std::vector<std::uint32_t> entries_;
    std::size_t used_ = 0;
    int shift_ = 32;
};

}  // namespace tintwell
