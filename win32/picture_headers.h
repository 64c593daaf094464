#pragma once

// What the window program reads of an icon's or a metafile's own header
// before handing the file to the system, which draws it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tintwell::win32 {

// The first picture of an icon file: where its resource lies in the file
// and the size the directory gives it.
struct IconEntry {
    std::uint32_t offset;
    std::uint32_t size;
    int width;
    int height;
};
// Nothing when the file holds no icon directory or its first entry lies
// outside the file.
std::optional<IconEntry> FirstIconEntry(std::span<const std::uint8_t> file);

// The version of the icon resource format CreateIconFromResourceEx reads.
inline constexpr unsigned kIconResourceVersion = 0x00030000;

// An enhanced metafile starts with its header record, of at least this many
// bytes (the record without its optional parts).
inline constexpr std::size_t kEnhancedHeaderBytes = 88;
bool IsEnhancedMetafile(std::span<const std::uint8_t> file);

// A placeable Windows metafile: a header of its own giving the picture's box
// and units per inch, followed by the Windows metafile itself.
inline constexpr std::size_t kPlaceableHeaderBytes = 22;
struct PlaceableHeader {
    int left, top, right, bottom;  // the box, in units
    int unitsPerInch;              // never 0
};
// Nothing when the file is no placeable metafile, or one too short to hold
// more than the start of a Windows metafile's header after its own.
std::optional<PlaceableHeader> PlaceableHeaderOf(std::span<const std::uint8_t> file);

}  // namespace tintwell::win32
