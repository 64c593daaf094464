/*
 * Appends 16-bit and 32-bit numbers to a byte vector and reads them back from a span, using shifts
 * so that the machine's own byte order plays no part.
 */
#pragma once

// Bitmap files store every number little-endian, whatever the machine.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tintwell {

inline void PutLittle16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void PutLittle32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutLittle16(out, value & 0xFFFF);
    PutLittle16(out, value >> 16);
}

// The caller keeps at + 1 inside the span. Bytes 0x36, 0x04 give 0x0436, which is 1078.
inline std::uint16_t Little16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{Little16(bytes, at)} | std::uint32_t{Little16(bytes, at + 2)} << 16;
}

}  // namespace tintwell
