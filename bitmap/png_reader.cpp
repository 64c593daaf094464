#include "bitmap/png_reader.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>

#include "bitmap/big_endian.h"
#include "bitmap/bitmap_reader.h"

#if defined(__x86_64__) || defined(__i386__)
#define TINTWELL_PNG_X86 1
#include <immintrin.h>
#else
#define TINTWELL_PNG_X86 0
#endif
#include "files/input_file.h"

namespace tintwell {

namespace png_detail {

// The rows decoded at once when reading upwards, which starts the decoder
// again from the file's start: the more, the fewer passes.
constexpr std::size_t kBandBytes = std::size_t{8} << 20;
// The rows decoded at once when reading downwards: rows decoded into a band
// that fits the processor's cache are still there when made colours.
constexpr std::size_t kDownwardBandBytes = std::size_t{256} << 10;

namespace {

// Where each Adam7 pass puts its pixels.
constexpr int kPassX[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassStepX[7] = {8, 8, 4, 4, 2, 2, 1};

// Only critical chunks reach the library (see Read), and it keeps none of
// them beyond the palette: the limit is a safety net.
constexpr std::size_t kChunkBytesLimit = std::size_t{1} << 24;

// An interlaced file's rows only come together at its last pass, so it is
// decoded whole: up to this many bytes of pixels.
constexpr std::uint64_t kInterlacedBytesLimit = std::uint64_t{16} << 20;

std::uint8_t Round16(std::uint16_t value) { return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u); }

// What is read of an ancillary chunk the traits come from: a keyword's
// worth first, then for the few texts that name a program or a profile a
// prefix of the data, and of compressed data as much as a prefix inflates to.
constexpr std::size_t kKeywordBytes = 80;
constexpr std::size_t kChunkPrefixBytes = 64 * 1024;
constexpr std::size_t kKeywordsNoted = 16;

// As much of a zlib stream as the bytes given inflate to, up to `most`
// bytes; a stream broken or cut short gives what came before.
std::vector<std::uint8_t> InflatePrefix(std::span<const std::uint8_t> in, std::size_t most) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
    std::vector<std::uint8_t> out(most);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    inflate(&stream, Z_SYNC_FLUSH);
    out.resize(out.size() - stream.avail_out);
    inflateEnd(&stream);
    return out;
}

// Which way the program that saved the file is named: a later one counts only
// when no earlier one was found.
enum SoftwareRank { kNoSoftware, kXmpCreator, kExifSoftware, kSoftwareText };

}  // namespace

// One pass of libspng over the file, from its start.
class Decoder {
public:
    // What the file says of itself goes to traits, the rank of the name it
    // gives its maker to softwareRank: both outlive the decoder, which may be
    // started again from the file's start and notes the same again.
    Decoder(const InputFile& file, FileTraits& traits, int& softwareRank)
        : file_(file), traits_(traits), softwareRank_(softwareRank), ctx_(spng_ctx_new(0), &spng_ctx_free) {
        if (!ctx_) throw std::bad_alloc();
        // Told apart before the library sees it, which would call a short file truncated.
        constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::uint8_t signature[8];
        if (file_.ReadSome(0, signature) != 8 || !std::equal(signature, signature + 8, kSignature)) {
            throw PngError("not a PNG file");
        }
        spng_set_chunk_limits(ctx_.get(), kChunkBytesLimit, 4 * kChunkBytesLimit);
        Check(spng_set_png_stream(ctx_.get(), &Decoder::Read, this));
        Check(spng_get_ihdr(ctx_.get(), &ihdr_));
        traits_.format = PictureFormat::Png;
        traits_.bits = ihdr_.bit_depth;
        traits_.pngColourType = ihdr_.color_type;
        alphaSamples_ =
            ihdr_.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || ihdr_.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
        if (std::uint64_t{ihdr_.width} * ihdr_.height > kMaxBitmapPixels)
            throw PngError(PictureTooLargeText(ihdr_.width, ihdr_.height));
        if (ihdr_.width > kMaxPngWidth)  // refused before its scanline is allocated
            throw PngError("picture of " + std::to_string(ihdr_.width) + " pixels wide is wider than the " +
                           std::to_string(kMaxPngWidth) +
                           " pixels this program reads of a PNG, whose rows it decodes whole: save it as a bitmap");
        if (Interlaced() && std::uint64_t{ihdr_.width} * ihdr_.height * sizeof(Colour) > kInterlacedBytesLimit)
            throw PngError("interlaced picture of " + std::to_string(ihdr_.width) + " x " +
                           std::to_string(ihdr_.height) +
                           " pixels is too large to read whole: save it without interlacing");
        if (ihdr_.color_type == SPNG_COLOR_TYPE_INDEXED) {
            Check(spng_get_plte(ctx_.get(), &plte_));
        }
        std::size_t imageBytes = 0;
        Check(spng_decoded_image_size(ctx_.get(), SPNG_FMT_PNG, &imageBytes));
        scanline_.resize(imageBytes / ihdr_.height);
        Check(spng_decode_image(ctx_.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE));
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int Width() const { return static_cast<int>(ihdr_.width); }
    int Height() const { return static_cast<int>(ihdr_.height); }
    bool Interlaced() const { return ihdr_.interlace_method != SPNG_INTERLACE_NONE; }
    // Whether some pixel may be less than fully opaque: an alpha channel,
    // or a transparency chunk read by now (it stands before the pixels).
    bool HasAlpha() const { return alphaSamples_ || transparency_; }

    // The bytes of one stored row as the library hands it out (its samples).
    std::size_t ScanlineBytes() const { return scanline_.size(); }

    // Decodes the next stored row of a file that is not interlaced into
    // `out`, ScanlineBytes() long, its samples left for ColoursOf and
    // OpacityOf.
    void NextScanline(std::uint8_t* out) {
        spng_row_info info{};
        Next(info, out);
        NoteTranslucency(out, Width());
    }
    void ColoursOf(const std::uint8_t* scanline, Colour* out) const { Convert(scanline, Width(), out, 1); }
    // The opacity of each pixel of a stored row; false, leaving `out` alone,
    // for a file without an alpha channel.
    bool OpacityOf(const std::uint8_t* scanline, std::uint8_t* out) const {
        if (!HasAlpha()) return false;
        Alpha(scanline, Width(), out);
        return true;
    }

    // Decodes every pass of an interlaced file into `picture`.
    void AllPasses(PixelBuffer& picture) {
        for (bool more = true; more;) {
            spng_row_info info{};
            more = Next(info);
            const int pass = info.pass;
            const int count = (Width() - kPassX[pass] + kPassStepX[pass] - 1) / kPassStepX[pass];
            Convert(scanline_.data(), count, picture.Row(static_cast<int>(info.row_num)) + kPassX[pass],
                    kPassStepX[pass]);
            NoteTranslucency(scanline_.data(), count);
        }
    }

private:
    // Decodes one scanline into scanline_; false after the last one, once the
    // rest of the file up to its end marker has been checked too.
    bool Next(spng_row_info& info, std::uint8_t* out = nullptr) {
        Check(spng_get_row_info(ctx_.get(), &info));
        const int result = spng_decode_scanline(ctx_.get(), out ? out : scanline_.data(), scanline_.size());
        if (result == SPNG_EOI) {
            Check(spng_decode_chunks(ctx_.get()));
            // The library lets an end marker without its check value pass.
            if (!std::equal(lastType_, lastType_ + 4, "IEND") || passLeft_ != 0) throw PngError("truncated PNG file");
            return false;
        }
        Check(result);
        return true;
    }

    // Turns `count` stored samples into colours at out[0], out[step], ...
    void Convert(const std::uint8_t* in, int count, Colour* out, int step) const {
        const int depth = ihdr_.bit_depth;
        const auto sample16 = [in](std::size_t i) {
            std::uint16_t value;
            std::memcpy(&value, in + 2 * i, 2);  // host order
            return Round16(value);
        };
        switch (ihdr_.color_type) {
            case SPNG_COLOR_TYPE_GRAYSCALE:
                for (int x = 0; x < count; ++x) {
                    std::uint8_t grey;
                    if (depth == 16)
                        grey = sample16(x);
                    else if (depth == 8)
                        grey = in[x];
                    else
                        grey = static_cast<std::uint8_t>(Packed(in, x, depth) * 255 / ((1 << depth) - 1));
                    out[x * step] = MakeColour(grey, grey, grey);
                }
                break;
            case SPNG_COLOR_TYPE_INDEXED:
                for (int x = 0; x < count; ++x) {
                    const unsigned index = depth == 8 ? in[x] : Packed(in, x, depth);
                    if (index >= plte_.n_entries)
                        throw PngError("colour index " + std::to_string(index) + " is beyond the palette of " +
                                       std::to_string(plte_.n_entries) + " colours");
                    const spng_plte_entry& entry = plte_.entries[index];
                    out[x * step] = MakeColour(entry.red, entry.green, entry.blue);
                }
                break;
            default: {
                const bool alpha = ihdr_.color_type != SPNG_COLOR_TYPE_TRUECOLOR;
                const bool grey = ihdr_.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
                const std::size_t samples = (grey ? 1 : 3) + (alpha ? 1 : 0);
                int x = 0;
                // The usual kind, 8-bit colour, a shuffle of bytes for many pixels at once.
                if (depth == 8 && !grey && step == 1) x = static_cast<int>(ColourSamples8(in, count, samples, out));
                for (; x < count; ++x) {
                    const std::size_t first = static_cast<std::size_t>(x) * samples;
                    const auto at = [&](std::size_t i) { return depth == 16 ? sample16(first + i) : in[first + i]; };
                    out[x * step] = grey ? MakeColour(at(0), at(0), at(0)) : MakeColour(at(0), at(1), at(2));
                }
            }
        }
    }

    // The opacity of `count` stored pixels: their alpha samples, or what
    // the transparency chunk gives their palette entry or colour.
    void Alpha(const std::uint8_t* in, int count, std::uint8_t* out) const {
        const int depth = ihdr_.bit_depth;
        if (alphaSamples_) {
            const std::size_t samples = ihdr_.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2 : 4;
            const std::size_t bytes = depth == 16 ? 2 : 1;
            for (int x = 0; x < count; ++x) {
                const std::uint8_t* at = in + (static_cast<std::size_t>(x) * samples + samples - 1) * bytes;
                if (bytes == 1) {
                    out[x] = *at;
                } else {
                    std::uint16_t value;
                    std::memcpy(&value, at, 2);  // host order
                    out[x] = Round16(value);
                }
            }
        } else if (ihdr_.color_type == SPNG_COLOR_TYPE_INDEXED) {
            for (int x = 0; x < count; ++x) out[x] = alphaOfIndex_[depth == 8 ? in[x] : Packed(in, x, depth)];
        } else {
            const std::size_t samples = ihdr_.color_type == SPNG_COLOR_TYPE_TRUECOLOR ? 3 : 1;
            for (int x = 0; x < count; ++x) {
                // Samples as the decoder leaves them: 16-bit ones in the host's order.
                bool same = true;
                for (std::size_t c = 0; c < samples; ++c) {
                    const std::size_t i = static_cast<std::size_t>(x) * samples + c;
                    unsigned sample;
                    if (depth == 16) {
                        std::uint16_t value;
                        std::memcpy(&value, in + 2 * i, 2);
                        sample = value;
                    } else {
                        sample = depth == 8 ? in[i] : Packed(in, static_cast<int>(i), depth);
                    }
                    same = same && sample == transparentKey_[c];
                }
                out[x] = same ? 0 : 255;
            }
        }
    }

    // Notes whether any of `count` stored pixels is not fully opaque, until
    // one is found.
    void NoteTranslucency(const std::uint8_t* in, int count) const {
        if (traits_.translucent || (!alphaSamples_ && !transparency_)) return;
        const int depth = ihdr_.bit_depth;
        const auto n = static_cast<std::size_t>(count);
        // Samples as the decoder leaves them: 16-bit ones in the host's order.
        const auto sample = [in, depth](std::size_t i) -> unsigned {
            if (depth == 16) {
                std::uint16_t value;
                std::memcpy(&value, in + 2 * i, 2);
                return value;
            }
            return depth == 8 ? in[i] : Packed(in, static_cast<int>(i), depth);
        };
        bool found = false;
        if (alphaSamples_) {
            const std::size_t samples = ihdr_.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4 : 2;
            const unsigned opaque = (1u << depth) - 1;
            unsigned all = opaque;
            for (std::size_t x = 0; x < n; ++x) all &= sample(x * samples + samples - 1);
            found = all != opaque;
        } else if (ihdr_.color_type == SPNG_COLOR_TYPE_INDEXED) {
            for (std::size_t x = 0; x < n && !found; ++x) found = alphaOfIndex_[sample(x)] != 255;
        } else {
            // One colour stands for transparent, compared as stored.
            const std::size_t samples = ihdr_.color_type == SPNG_COLOR_TYPE_TRUECOLOR ? 3 : 1;
            for (std::size_t x = 0; x < n && !found; ++x) {
                bool same = true;
                for (std::size_t c = 0; c < samples; ++c) same = same && sample(x * samples + c) == transparentKey_[c];
                found = same;
            }
        }
        traits_.translucent = found;
    }

    // Pixels of 8-bit red, green, blue (and alpha, when `samples` is 4), as
    // many as fast means take; returns how many.
    static std::size_t ColourSamples8(const std::uint8_t* in, int count, std::size_t samples, Colour* out) {
#if TINTWELL_PNG_X86
        static const bool ssse3 = __builtin_cpu_supports("ssse3");
        if (ssse3) return ColourSamples8Ssse3(in, static_cast<std::size_t>(count), samples, out);
#endif
        (void)in, (void)count, (void)samples, (void)out;
        return 0;
    }

#if TINTWELL_PNG_X86
    // Four pixels from 12 or 16 bytes by one byte shuffle; a load takes 16
    // bytes, so the last pixels of a row are left to the caller.
    __attribute__((target("ssse3"))) static std::size_t ColourSamples8Ssse3(const std::uint8_t* in, std::size_t count,
                                                                            std::size_t samples, Colour* out) {
        static_assert(sizeof(Colour) == 4);
        const __m128i order = samples == 3 ? _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)
                                           : _mm_setr_epi8(0, 1, 2, -1, 4, 5, 6, -1, 8, 9, 10, -1, 12, 13, 14, -1);
        std::size_t x = 0;
        for (; (x + 4) * samples + (samples == 3 ? 4 : 0) <= count * samples; x += 4, in += 4 * samples) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(bytes, order));
        }
        return x;
    }
#endif

    static unsigned Packed(const std::uint8_t* in, int x, int depth) {
        const int bit = x * depth;
        return (in[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    }

    void Check(int result) {
        if (result == 0) return;
        if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
        // Bytes that no longer make a PNG because the file was rewritten meanwhile
        // are told as that, not as a broken file.
        file_.ConfirmUnchanged();
        switch (result) {
            case SPNG_IO_EOF: throw PngError("truncated PNG file");
            case SPNG_ESIGNATURE: throw PngError("not a PNG file");
            case SPNG_EMEM: throw std::bad_alloc();
            case SPNG_ECHUNK_LIMITS: throw PngError("PNG file beyond this program's limit on the size of its chunks");
            default: throw PngError(std::string("broken PNG file: ") + spng_strerror(result));
        }
    }

    // The library reads through this; an IoError waits in pending_ until the
    // library has returned, since it must not unwind through C code. Chunks
    // this program ignores (every ancillary one: text, colour profiles, ...)
    // never reach the library, so that they cost neither memory nor its limits.
    static int Read(spng_ctx*, void* user, void* destination, std::size_t length) {
        auto* self = static_cast<Decoder*>(user);
        try {
            auto* out = static_cast<std::uint8_t*>(destination);
            while (length > 0) {
                if (self->passLeft_ == 0) self->SkipIgnoredChunks();
                const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, self->passLeft_));
                const std::size_t got = self->file_.ReadSome(self->offset_, {out, wanted});
                // Short of what was there when it was opened: it shrank since.
                if (got < wanted && self->offset_ + wanted <= self->file_.Size()) throw FileChangedError();
                self->offset_ += got;
                self->passLeft_ -= got;
                out += got;
                length -= got;
                if (got < wanted) return SPNG_IO_EOF;
            }
            return 0;
        } catch (...) {
            self->pending_ = std::current_exception();
            return SPNG_IO_ERROR;
        }
    }

    // Steps over ancillary chunks from offset_, then lets the next chunk through
    // whole (length, type, data and check value).
    void SkipIgnoredChunks() {
        for (;;) {
            std::uint8_t head[8];
            if (file_.ReadSome(offset_, head) < 8) {
                passLeft_ = UINT64_MAX;  // the library finds the file truncated
                return;
            }
            const std::uint32_t length = Big32(head, 0);
            const bool ancillary = (head[4] & 0x20) != 0;
            // A length beyond 2^31 - 1 is broken: the library says so.
            if (!ancillary || length > 0x7FFFFFFFu) {
                std::copy(head + 4, head + 8, lastType_);
                passLeft_ = std::uint64_t{length} + 12;
                return;
            }
            NoteChunk(std::string_view(reinterpret_cast<const char*>(head + 4), 4), offset_ + 8, length);
            offset_ += std::uint64_t{length} + 12;
        }
    }

    // Up to `most` of the `length` bytes of a chunk's data at `at`.
    std::vector<std::uint8_t> ChunkPrefix(std::uint64_t at, std::uint32_t length, std::size_t most) const {
        std::vector<std::uint8_t> bytes(std::min<std::size_t>(length, most));
        bytes.resize(file_.ReadSome(at, bytes));
        return bytes;
    }

    void NoteSoftware(std::string name, int rank) {
        if (name.empty() || rank <= softwareRank_) return;
        traits_.software = std::move(name);
        softwareRank_ = rank;
    }

    // Notes what an ancillary chunk says of the file's colours and maker.
    // Chunks of any size cost no more than their prefix: a broken one notes
    // what its prefix says and is otherwise left to be skipped as before.
    void NoteChunk(std::string_view type, std::uint64_t at, std::uint32_t length) {
        using namespace traits_detail;
        if (type == "sRGB") {
            traits_.srgb = true;
        } else if (type == "cHRM") {
            traits_.chromaticities = true;
        } else if (type == "gAMA" && length == 4) {
            const auto bytes = ChunkPrefix(at, length, 4);
            if (bytes.size() == 4) traits_.gamma = Big32(bytes, 0);
        } else if (type == "tRNS") {
            NoteTransparency(ChunkPrefix(at, length, 256));
        } else if (type == "eXIf") {
            NoteSoftware(ExifSoftware(ChunkPrefix(at, length, kChunkPrefixBytes)), kExifSoftware);
        } else if (type == "iCCP") {
            NoteProfile(ChunkPrefix(at, length, kChunkPrefixBytes));
        } else if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            NoteText(type, at, length);
        }
    }

    void NoteTransparency(const std::vector<std::uint8_t>& bytes) {
        if (ihdr_.color_type == SPNG_COLOR_TYPE_INDEXED) {
            alphaOfIndex_.fill(255);
            std::copy(bytes.begin(), bytes.end(), alphaOfIndex_.begin());
            transparency_ =
                std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t a) { return a != 255; }) != bytes.end();
        } else if (!alphaSamples_) {
            const std::size_t samples = ihdr_.color_type == SPNG_COLOR_TYPE_TRUECOLOR ? 3 : 1;
            if (bytes.size() < samples * 2) return;
            for (std::size_t c = 0; c < samples; ++c)
                transparentKey_[c] = unsigned{bytes[2 * c]} << 8 | bytes[2 * c + 1];
            transparency_ = true;
        }
    }

    // A name, a NUL, the compression method, then the zlib stream.
    void NoteProfile(const std::vector<std::uint8_t>& bytes) {
        if (traits_.profile) return;
        const auto nul = std::find(bytes.begin(), bytes.end(), 0);
        ColourProfileTraits profile;
        profile.name = traits_detail::Latin1Text({bytes.data(), static_cast<std::size_t>(nul - bytes.begin())});
        const std::size_t data = static_cast<std::size_t>(nul - bytes.begin()) + 2;
        if (data < bytes.size()) {
            const auto profileStart = InflatePrefix(std::span(bytes).subspan(data), kChunkPrefixBytes);
            profile.bytes = traits_detail::IccStatedSize(profileStart);
            profile.description = traits_detail::IccDescription(profileStart);
        }
        traits_.profile = std::move(profile);
    }

    void NoteText(std::string_view type, std::uint64_t at, std::uint32_t length) {
        using namespace traits_detail;
        std::vector<std::uint8_t> bytes = ChunkPrefix(at, length, kKeywordBytes);
        const auto nul = std::find(bytes.begin(), bytes.end(), 0);
        const std::string keyword = Latin1Text({bytes.data(), static_cast<std::size_t>(nul - bytes.begin())});
        auto& keywords = traits_.textKeywords;
        if (keywords.size() < kKeywordsNoted && std::find(keywords.begin(), keywords.end(), keyword) == keywords.end())
            keywords.push_back(keyword);
        const bool software = keyword == "Software";
        const bool exif = keyword == "Raw profile type exif" || keyword == "Raw profile type APP1";
        const bool xmp = keyword == "XML:com.adobe.xmp";
        if (!software && !exif && !xmp) return;
        bytes = ChunkPrefix(at, length, kChunkPrefixBytes);
        const auto keywordEnd = std::find(bytes.begin(), bytes.end(), 0);
        if (keywordEnd == bytes.end()) return;
        std::span<const std::uint8_t> rest =
            std::span<const std::uint8_t>(bytes).subspan(static_cast<std::size_t>(keywordEnd - bytes.begin()) + 1);
        bool compressed = type == "zTXt";
        bool utf8 = type == "iTXt";
        if (type == "zTXt") {
            if (rest.empty()) return;
            rest = rest.subspan(1);  // the compression method
        } else if (utf8) {
            // Compressed or not, the method, then a language tag and a
            // translated keyword, each ended by a NUL.
            if (rest.size() < 2) return;
            compressed = rest[0] != 0;
            rest = rest.subspan(2);
            for (int field = 0; field < 2; ++field) {
                const auto end = std::find(rest.begin(), rest.end(), 0);
                if (end == rest.end()) return;
                rest = rest.subspan(static_cast<std::size_t>(end - rest.begin()) + 1);
            }
        }
        std::vector<std::uint8_t> inflated;
        if (compressed) {
            inflated = InflatePrefix(rest, kChunkPrefixBytes);
            rest = inflated;
        }
        if (software) NoteSoftware(utf8 ? Utf8Text(rest) : Latin1Text(rest), kSoftwareText);
        if (exif) NoteSoftware(ExifSoftware(RawProfileBytes(rest)), kExifSoftware);
        if (xmp) NoteSoftware(XmpCreatorTool(rest), kXmpCreator);
    }

    const InputFile& file_;
    FileTraits& traits_;
    int& softwareRank_;
    bool alphaSamples_ = false;  // each pixel has an alpha sample
    bool transparency_ = false;  // tRNS makes some colour or palette entry not fully opaque
    std::array<std::uint8_t, 256> alphaOfIndex_{};
    std::array<unsigned, 3> transparentKey_{};
    std::uint64_t offset_ = 0;
    char lastType_[4] = {};       // of the chunk let through last
    std::uint64_t passLeft_ = 8;  // bytes to let through before the next chunk: first, the signature
    std::exception_ptr pending_;
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx_;
    spng_ihdr ihdr_{};
    spng_plte plte_{};
    std::vector<std::uint8_t> scanline_;
};

}  // namespace png_detail

StreamedPng::StreamedPng(const std::string& path) : file_(std::make_unique<InputFile>(path)) {
    decoder_ = std::make_unique<png_detail::Decoder>(*file_, traits_, softwareRank_);
    width_ = decoder_->Width();
    height_ = decoder_->Height();
    if (decoder_->Interlaced()) {
        whole_ = std::make_unique<PixelBuffer>(width_, height_);
        decoder_->AllPasses(*whole_);
        decoder_.reset();
        file_->ConfirmUnchanged();
    }
}

void StreamedPng::ConfirmUnchanged() { file_->ConfirmUnchanged(); }

StreamedPng::~StreamedPng() = default;

void StreamedPng::LoadBand(int y) {
    if (scanlineBytes_ == 0) {
        scanlineBytes_ = decoder_->ScanlineBytes();
        row_.resize(static_cast<std::size_t>(width_));
    }
    // A band starts at y when reading down the picture, ends there when reading up.
    const bool upwards = y < bandFirst_;
    const std::size_t bandBytes = upwards ? png_detail::kBandBytes : png_detail::kDownwardBandBytes;
    const int rowsPerBand = static_cast<int>(std::clamp<std::size_t>(bandBytes / scanlineBytes_, 1, height_));
    const int first = upwards ? std::max(0, y - rowsPerBand + 1) : y;
    const int rows = std::min(rowsPerBand, height_ - first);
    bandRows_ = 0;
    rowHeld_ = -1;
    if (!decoder_ || first < nextRow_) {
        decoder_.reset();
        decoder_ = std::make_unique<png_detail::Decoder>(*file_, traits_, softwareRank_);
        nextRow_ = 0;
    }
    band_.resize(static_cast<std::size_t>(rows) * scanlineBytes_);
    try {
        for (; nextRow_ < first; ++nextRow_) decoder_->NextScanline(band_.data());  // rows above the band go by
        for (int i = 0; i < rows; ++i, ++nextRow_) decoder_->NextScanline(band_.data() + i * scanlineBytes_);
    } catch (...) {
        decoder_.reset();  // a decoder that failed cannot go on
        throw;
    }
    bandFirst_ = first;
    bandRows_ = rows;
}

void StreamedPng::ReadRow(int y, int firstColumn, std::span<Colour> piece) {
    CheckPiece(width_, height_, y, firstColumn, piece.size());
    if (whole_) return whole_->ReadRow(y, firstColumn, piece);
    if (y < bandFirst_ || y >= bandFirst_ + bandRows_) LoadBand(y);
    const std::uint8_t* scanline = band_.data() + static_cast<std::size_t>(y - bandFirst_) * scanlineBytes_;
    if (firstColumn == 0 && piece.size() == static_cast<std::size_t>(width_)) {
        decoder_->ColoursOf(scanline, piece.data());
        return;
    }
    if (rowHeld_ != y) {
        decoder_->ColoursOf(scanline, row_.data());
        rowHeld_ = y;
    }
    std::copy_n(row_.begin() + firstColumn, piece.size(), piece.begin());
}

bool StreamedPng::ReadOpacity(int y, int firstColumn, std::span<std::uint8_t> piece) {
    CheckPiece(width_, height_, y, firstColumn, piece.size());
    if (whole_) return false;  // interlaced: its opacity is not kept
    if (y < bandFirst_ || y >= bandFirst_ + bandRows_) LoadBand(y);
    const std::uint8_t* scanline = band_.data() + static_cast<std::size_t>(y - bandFirst_) * scanlineBytes_;
    if (firstColumn == 0 && piece.size() == static_cast<std::size_t>(width_))
        return decoder_->OpacityOf(scanline, piece.data());
    opacityRow_.resize(static_cast<std::size_t>(width_));
    if (!decoder_->OpacityOf(scanline, opacityRow_.data())) return false;  // no alpha channel
    std::copy_n(opacityRow_.begin() + firstColumn, piece.size(), piece.begin());
    return true;
}

Colour StreamedPng::Pixel(int x, int y) {
    if (x < 0 || x >= width_)
        throw std::out_of_range("pixel " + std::to_string(x) + ", " + std::to_string(y) + " is outside the picture");
    Colour colour;
    ReadRow(y, x, {&colour, 1});
    return colour;
}

}  // namespace tintwell
