#pragma once

#include <cstdint>
#include <string>

namespace tintwell {

enum class BafFreshness {
    UpToDate,
    // Missing, not a regular file of one byte a pixel, or last written before
    // the picture last changed.
    OutOfDate,
    // The picture's time is later than now (a clock set wrong, a copy from
    // another machine): no .baf written now can be later, so it is always
    // converted again until that time has passed.
    PictureDatedAhead,
};

// Whether the picture's .baf is a regular file of `pixels` bytes, written
// after the picture last changed, so that converting again would make the
// same file. A .baf as old as its picture counts as out of date: file times
// are coarse (a few milliseconds on Linux), so the picture may have changed
// after it.
BafFreshness FreshnessOfBaf(const std::string& picturePath, std::uint64_t pixels);

}  // namespace tintwell
