#include "bitmap/bitmap_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "conversion/io_error.h"
#include "conversion/output_file.h"

namespace tintwell {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + 256 * 4;

std::uint64_t RowStride(std::int64_t width) { return (static_cast<std::uint64_t>(width) + 3) & ~std::uint64_t{3}; }

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(value & 0xFF);
    out.push_back(value >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back((value >> shift) & 0xFF);
}

std::vector<std::uint8_t> Headers(int width, int height, const ColourTable& colours) {
    const auto imageSize = static_cast<std::uint32_t>(RowStride(width) * static_cast<std::uint64_t>(height));
    std::vector<std::uint8_t> out;
    out.reserve(kPixelOffset);
    out.push_back('B');
    out.push_back('M');
    Put32(out, kPixelOffset + imageSize);
    Put32(out, 0);  // reserved
    Put32(out, kPixelOffset);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    Put16(out, 1);                                   // planes
    Put16(out, 8);                                   // bits per pixel
    Put32(out, 0);                                   // BI_RGB
    Put32(out, imageSize);
    Put32(out, 2835);  // 72 dots per inch, both ways
    Put32(out, 2835);
    Put32(out, 256);  // colours used
    Put32(out, 0);    // all of them matter
    for (const std::uint32_t key : colours) Put32(out, key & 0xFFFFFF);
    return out;
}

// Makes a file of our own beside `path`; O_EXCL so that no one else's file is
// ever taken over.
std::string CreateTemporaryBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const std::string candidate =
            path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST || attempt == 100) throw IoErrorFromErrno(errno);
    }
}

}  // namespace

bool FitsIndexedBitmap(std::int64_t width, std::int64_t height) {
    constexpr std::int64_t kMaxInt32 = 0x7FFFFFFF;
    if (width < 1 || height < 1 || width > kMaxInt32 || height > kMaxInt32) return false;
    return RowStride(width) * static_cast<std::uint64_t>(height) <= 0xFFFFFFFFu - kPixelOffset;
}

void WriteIndexedBitmap(const std::string& path, int width, int height, const ColourTable& colours,
                        const IndexedRowSource& rows) {
    if (!FitsIndexedBitmap(width, height))
        throw std::invalid_argument("A bitmap cannot be " + std::to_string(width) + " by " + std::to_string(height) +
                                    " pixels");
    const std::string temporary = CreateTemporaryBeside(path);
    try {
        OutputFile output(temporary);
        try {
            output.Append(Headers(width, height, colours));
            std::vector<std::uint8_t> row(RowStride(width), 0);  // the padding stays 0
            const std::span<std::uint8_t> pixels(row.data(), static_cast<std::size_t>(width));
            for (int y = height - 1; y >= 0; --y) {
                rows(y, pixels);
                output.Append(row);
            }
            output.Close();
        } catch (...) {
            try {
                if (output.IsOpen()) output.CloseUnflushed();
            } catch (...) {
            }
            throw;
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) throw IoErrorFromErrno(errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace tintwell
