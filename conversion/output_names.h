#pragma once

#include <string>

namespace tintwell {

// Every file Tintwell makes is named after the one it is made from, with a
// suffix added and nothing shortened, so that it lands beside it.

// A picture's palette slots: "cot.bmp" gives "cot.bmp.baf".
std::string BafPathFor(const std::string& picturePath);
// The map of a picture's wrong pixels.
std::string MapPathFor(const std::string& picturePath);
// A picture's repaired copy.
std::string FixedPathFor(const std::string& picturePath);
// A .baf drawn back into a bitmap.
std::string RenderedPathFor(const std::string& bafPath);

}  // namespace tintwell
