#include "win32/picture_headers.h"

namespace tintwell::win32 {

namespace {

std::uint32_t Little32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}
std::uint16_t Little16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// An icon file: reserved 0, type 1, the count of pictures; then one entry of
// 16 bytes each: width, height (0 for 256), colours, reserved, planes, bits,
// the resource's size and its offset in the file.
constexpr std::size_t kIconDirectoryBytes = 6;
constexpr std::size_t kIconEntryBytes = 16;
constexpr std::uint16_t kIconType = 1;
// A resource holds at least its bitmap header.
constexpr std::uint32_t kBitmapInfoHeaderBytes = 40;

// The enhanced header record: its type (EMR_HEADER, 1) first, the signature
// " EMF" at byte 40.
constexpr std::uint32_t kEnhancedHeaderType = 1;
constexpr std::size_t kEnhancedSignatureAt = 40;
constexpr std::uint32_t kEnhancedSignature = 0x464D4520;

// The placeable header: its key, a handle, the box (four signed 16-bit
// values from byte 6) and the units per inch at byte 14.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableBoxAt = 6;
constexpr std::size_t kPlaceableInchAt = 14;
// A Windows metafile's own header, which must follow.
constexpr std::size_t kWindowsMetafileHeaderBytes = 18;

}  // namespace

std::optional<IconEntry> FirstIconEntry(std::span<const std::uint8_t> file) {
    if (file.size() < kIconDirectoryBytes + kIconEntryBytes || Little16(&file[0]) != 0 ||
        Little16(&file[2]) != kIconType || Little16(&file[4]) == 0)
        return std::nullopt;
    const std::uint8_t* entry = &file[kIconDirectoryBytes];
    const std::uint32_t size = Little32(entry + 8);
    const std::uint32_t offset = Little32(entry + 12);
    if (offset > file.size() || size > file.size() - offset || size < kBitmapInfoHeaderBytes) return std::nullopt;
    return IconEntry{offset, size, entry[0] == 0 ? 256 : entry[0], entry[1] == 0 ? 256 : entry[1]};
}

bool IsEnhancedMetafile(std::span<const std::uint8_t> file) {
    return file.size() >= kEnhancedHeaderBytes && Little32(&file[0]) == kEnhancedHeaderType &&
           Little32(&file[kEnhancedSignatureAt]) == kEnhancedSignature;
}

std::optional<PlaceableHeader> PlaceableHeaderOf(std::span<const std::uint8_t> file) {
    if (file.size() <= kPlaceableHeaderBytes + kWindowsMetafileHeaderBytes || Little32(&file[0]) != kPlaceableKey)
        return std::nullopt;
    const auto box = [&](std::size_t index) {
        return static_cast<int>(static_cast<std::int16_t>(Little16(&file[kPlaceableBoxAt + 2 * index])));
    };
    const int inch = Little16(&file[kPlaceableInchAt]);
    if (inch == 0) return std::nullopt;
    return PlaceableHeader{box(0), box(1), box(2), box(3), inch};
}

}  // namespace tintwell::win32
