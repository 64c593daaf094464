#pragma once

#include <string>
#include <vector>

namespace tintwell::cli {

// Each returns the process's exit status: 0 when every picture went well, 1
// otherwise. Problems go to standard error as "<path>: <message>".

// Writes PICTURE.baf beside each picture, `jobs` pictures at a time.
int ConvertPictures(const std::vector<std::string>& paths, int jobs, bool quiet);

// Lists every colour of each picture that is not in the palette; writes
// nothing unless withMaps, and then only the map of each picture with wrong
// colours (see cli/colour_map.h).
int CheckPictures(const std::vector<std::string>& paths, bool withMaps);

// Writes a copy of the picture in which every colour outside the palette is
// replaced by its nearest palette colour, unless one is farther than
// maxDistance (see cli/fix.h).
int FixPicture(const std::string& path, const std::string& outPath, double maxDistance);

// Turns a .baf back into an 8-bit bitmap `width` pixels wide.
int RenderBaf(int width, const std::string& bafPath, const std::string& outPath);

}  // namespace tintwell::cli
