#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tintwell {

// Every file Tintwell makes is named after the one it is made from, with a
// suffix added and nothing shortened, so that it lands beside it.

// A picture's palette slots: "cot.bmp" gives "cot.bmp.baf".
std::string BafPathFor(const std::string& picturePath);
// The same for each picture, in their order.
std::vector<std::string> BafPathsFor(const std::vector<std::string>& picturePaths);
// The map of a picture's wrong pixels.
std::string MapPathFor(const std::string& picturePath);
// A picture's repaired copy.
std::string FixedPathFor(const std::string& picturePath);
// A .baf drawn back into a bitmap.
std::string RenderedPathFor(const std::string& bafPath);

// Whether a file of this name (without its folder) is one Tintwell makes: a
// .baf, a map, a repaired copy, a rendered .baf ("cot.bmp.baf.bmp"), or an
// output still being written. Letter case does not count, as on Windows.
bool IsOwnOutputName(std::string_view name);
// Whether watch converts a file of this name: a .bmp or .png picture (any
// letter case) that is none of Tintwell's own outputs, so that an output
// written beside a picture is never taken for a new picture.
bool IsPictureToWatch(std::string_view name);

}  // namespace tintwell
