#include "analysis/colour_set.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <thread>
#include <utility>

namespace tintwell {

namespace {

struct Spare {
    std::size_t bytes;
    unsigned char* data;
};

// Blocks that no table holds now, every byte zero, kept for the next picture
// a worker checks: as many as the workers' checks hold at once (two sets
// each); more would only keep memory. One pool under a lock, not one per
// thread: MinGW's runtime frees a thread's own objects before their
// destructors run at the thread's end, so a thread_local pool crashes there.
struct SparePool {
    std::mutex lock;
    std::vector<Spare> spares;
    std::size_t most = 2 * std::max(1u, std::thread::hardware_concurrency());
    SparePool() { spares.reserve(most); }
    ~SparePool() {
        for (const Spare& spare : spares) std::free(spare.data);
    }
};

SparePool& Pool() {
    static SparePool pool;
    return pool;
}

// The bitmap of written lines follows the data.
std::size_t WrittenWords(std::size_t bytes) { return (bytes / 64 + 63) / 64; }

}  // namespace

ZeroBlock::ZeroBlock(std::size_t bytes) : bytes_(bytes), data_(nullptr) {
    {
        SparePool& pool = Pool();
        const std::lock_guard held(pool.lock);
        for (auto spare = pool.spares.begin(); spare != pool.spares.end(); ++spare)
            if (spare->bytes == bytes) {
                data_ = spare->data;
                pool.spares.erase(spare);
                break;
            }
    }
    if (!data_) {
        // calloc's large blocks come from the system already zero, so only the
        // pages written are ever touched.
        data_ = static_cast<unsigned char*>(std::calloc(1, bytes + WrittenWords(bytes) * sizeof(std::uint64_t)));
        if (!data_) throw std::bad_alloc();
    }
    written_ = reinterpret_cast<std::uint64_t*>(data_ + bytes);
}

ZeroBlock::~ZeroBlock() {
    SparePool& pool = Pool();
    // A block written all over, as a large picture writes it, goes back to
    // the system rather than being cleared line by line and kept resident:
    // one with lines written in more than half of its 4 KiB stretches.
    constexpr std::size_t kMostStretches = 256;
    std::array<std::uint16_t, kMostStretches> stretches;
    std::size_t written = 0;
    bool writtenOver = writtenAll_ || WrittenWords(bytes_) > 2 * kMostStretches;
    for (std::size_t w = 0; !writtenOver && w < WrittenWords(bytes_); ++w) {
        if (written_[w] == 0) continue;
        writtenOver = written == kMostStretches;
        if (!writtenOver) stretches[written++] = static_cast<std::uint16_t>(w);
    }
    if (writtenOver) {
        std::free(data_);
        return;
    }
    for (const std::size_t w : std::span(stretches).first(written)) {
        for (std::uint64_t lines = written_[w]; lines != 0; lines &= lines - 1)
            std::memset(data_ + (w * 64 + static_cast<std::size_t>(std::countr_zero(lines))) * 64, 0, 64);
        written_[w] = 0;
    }
    const std::lock_guard held(pool.lock);
    if (pool.spares.size() >= pool.most) {
        std::free(data_);
        return;
    }
    pool.spares.push_back({bytes_, data_});  // within the room reserved: cannot throw
}

void ColourCounts::Grow() {
    std::vector<std::uint32_t> old =
        std::exchange(entries_, std::vector<std::uint32_t>(std::max<std::size_t>(256, 2 * entries_.size())));
    shift_ = 32 - std::countr_zero(entries_.size());
    for (const std::uint32_t entry : old) {
        if (entry == 0) continue;
        std::size_t i = Home(entry >> 8);
        while (entries_[i] != 0) i = (i + 1) & (entries_.size() - 1);
        entries_[i] = entry;
    }
}

}  // namespace tintwell
