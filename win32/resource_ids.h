#pragma once

// Resources of tintwell.exe (tintwell.rc.in gives the same numbers).
namespace tintwell::win32 {

inline constexpr int kProgramIconId = 1;
inline constexpr int kAboutBitmapId = 100;

}  // namespace tintwell::win32
