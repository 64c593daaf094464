#pragma once

#include <string>

namespace tintwell {

// Whether the picture's .baf exists and was last written after the picture
// last changed, so that converting again would make the same file. A .baf as
// old as its picture counts as out of date: file times are coarse (a few
// milliseconds on Linux), so the picture may have changed after it.
bool BafIsUpToDate(const std::string& picturePath);

}  // namespace tintwell
