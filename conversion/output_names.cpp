#include "conversion/output_names.h"

namespace tintwell {

std::string BafPathFor(const std::string& picturePath) { return picturePath + ".baf"; }
std::string MapPathFor(const std::string& picturePath) { return picturePath + ".map.bmp"; }
std::string FixedPathFor(const std::string& picturePath) { return picturePath + ".fixed.bmp"; }
std::string RenderedPathFor(const std::string& bafPath) { return bafPath + ".bmp"; }

}  // namespace tintwell
