#pragma once

#include <string>

#include "analysis/causes.h"

namespace tintwell::cli {

// check's line for a likely cause, after the picture's path: "likely cause:
// smoothed edges" for one that explains every wrong colour, "likely cause of
// 3 colours: smoothed edges" for one that explains some.
std::string CauseText(const LikelyCause& cause);

}  // namespace tintwell::cli
