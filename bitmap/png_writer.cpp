#include "bitmap/png_writer.h"

#include <stdexcept>
#include <string>

#include <zlib.h>

namespace tintwell {

namespace {

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Length, type, data and the CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    PutBig32(out, static_cast<std::uint32_t>(crc));
}

class Deflater {
public:
    Deflater() {
        // Level 6 is zlib's own balance; pictures here are small or cut down.
        if (deflateInit(&stream_, 6) != Z_OK) throw std::runtime_error("The PNG compressor could not start");
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void Add(std::vector<std::uint8_t>& bytes, bool last, std::vector<std::uint8_t>& out) {
        stream_.next_in = bytes.data();
        stream_.avail_in = static_cast<uInt>(bytes.size());
        int status = Z_OK;
        do {
            std::uint8_t block[65536];
            stream_.next_out = block;
            stream_.avail_out = sizeof block;
            status = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) throw std::runtime_error("The PNG compressor failed");
            out.insert(out.end(), block, block + (sizeof block - stream_.avail_out));
        } while (stream_.avail_out == 0 || (last && status != Z_STREAM_END));
    }

private:
    z_stream stream_{};
};

}  // namespace

std::vector<std::uint8_t> EncodeColourPng(int width, int height, const ColourRowSource& rows) {
    constexpr int kMaxSide = 1 << 16;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("A PNG of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels is not written");
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    PutChunk(png, "IHDR", header);

    std::vector<Colour> row(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> line(1 + 3 * row.size());
    std::vector<std::uint8_t> compressed;
    Deflater deflater;
    for (int y = 0; y < height; ++y) {
        rows(y, 0, row);
        line[0] = 1;  // each byte less the one to its left: flat runs become zeros
        std::uint8_t left[3] = {0, 0, 0};
        for (std::size_t x = 0; x < row.size(); ++x) {
            const std::uint8_t channels[3] = {row[x].Red(), row[x].Green(), row[x].Blue()};
            for (int c = 0; c < 3; ++c) {
                line[1 + 3 * x + c] = static_cast<std::uint8_t>(channels[c] - left[c]);
                left[c] = channels[c];
            }
        }
        deflater.Add(line, y == height - 1, compressed);
    }
    PutChunk(png, "IDAT", compressed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace tintwell
