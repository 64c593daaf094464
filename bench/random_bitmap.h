#pragma once

// A large 24-bit bitmap of random colours written to disk for benchmarks,
// row by row so that writing it holds no more than a row.

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bitmap/little_endian.h"

namespace tintwell::bench {

inline void WriteRandomBitmap24(const std::string& path, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes;
    const auto put32 = [&bytes](std::uint32_t value) { PutLittle32(bytes, value); };
    bytes = {'B', 'M'};
    put32(54 + stride * height);
    put32(0);
    put32(54);
    put32(40);
    put32(width);
    put32(height);
    put32(1 | 24 << 16);  // planes, bits per pixel
    put32(0);
    put32(stride * height);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::mt19937 random(42);
    std::vector<std::uint32_t> row((stride + 3) / 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (auto& word : row) word = random();
        out.write(reinterpret_cast<const char*>(row.data()), stride);
    }
}

}  // namespace tintwell::bench
