#pragma once

// The page's own style and script, the same in every page: the
// Content-Security-Policy lets exactly these run, by their hashes.

namespace tintwell::report {

extern const char* const kPageStyle;
extern const char* const kPageScript;

}  // namespace tintwell::report
