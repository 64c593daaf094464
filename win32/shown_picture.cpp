#include "win32/shown_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "bitmap/bitmap_reader.h"
#include "bitmap/picture_kind.h"
#include "files/input_file.h"

namespace tintwell::win32 {

ShownPicture::~ShownPicture() { Release(); }

ShownPicture::ShownPicture(ShownPicture&& other) noexcept
    : pixels_(std::move(other.pixels_)),
      icon_(std::exchange(other.icon_, nullptr)),
      metafile_(std::exchange(other.metafile_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

ShownPicture& ShownPicture::operator=(ShownPicture&& other) noexcept {
    if (this != &other) {
        Release();
        pixels_ = std::move(other.pixels_);
        icon_ = std::exchange(other.icon_, nullptr);
        metafile_ = std::exchange(other.metafile_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

void ShownPicture::Release() noexcept {
    if (icon_ != nullptr) ::DestroyIcon(icon_);
    if (metafile_ != nullptr) ::DeleteEnhMetaFile(metafile_);
    icon_ = nullptr;
    metafile_ = nullptr;
}

ShownPicture ShownPicture::FromBitmap(PixelBuffer pixels) {
    ShownPicture picture;
    picture.width_ = pixels.Width();
    picture.height_ = pixels.Height();
    picture.pixels_ = std::move(pixels);
    return picture;
}

ShownPicture ShownPicture::FromIcon(HICON icon, int width, int height) {
    ShownPicture picture;
    picture.icon_ = icon;
    picture.width_ = width;
    picture.height_ = height;
    return picture;
}

ShownPicture ShownPicture::FromMetafile(HENHMETAFILE metafile, int width, int height) {
    ShownPicture picture;
    picture.metafile_ = metafile;
    picture.width_ = width;
    picture.height_ = height;
    return picture;
}

int ShownPicture::Width() const { return width_; }
int ShownPicture::Height() const { return height_; }

void ShownPicture::ReadRow(int y, int firstColumn, std::span<Colour> piece) {
    if (icon_ != nullptr || metafile_ != nullptr) throw PictureError(kNotABitmapMessage);
    pixels_.ReadRow(y, firstColumn, piece);
}

Colour ShownPicture::Pixel(int x, int y) {
    if (icon_ != nullptr || metafile_ != nullptr) throw PictureError(kNotABitmapMessage);
    return pixels_.Pixel(x, y);
}

void ShownPicture::Draw(HDC dc, const RECT& box) const {
    if (width_ == 0 || height_ == 0) return;
    // Integer halves towards zero: a picture wider than the box loses as many
    // columns on the left as on the right, one more on the right when odd.
    const int boxWidth = static_cast<int>(box.right - box.left);
    const int boxHeight = static_cast<int>(box.bottom - box.top);
    const int left = box.left + (boxWidth - width_) / 2;
    const int top = box.top + (boxHeight - height_) / 2;
    if (icon_ != nullptr) {
        ::DrawIconEx(dc, left, top, icon_, width_, height_, 0, nullptr, DI_NORMAL);
        return;
    }
    if (metafile_ != nullptr) {
        const RECT frame{left, top, left + width_, top + height_};
        ::PlayEnhMetaFile(dc, metafile_, &frame);
        return;
    }
    // Only the part inside the box is turned into the system's pixel order,
    // so that a big picture costs no second copy.
    const int firstX = std::max<int>(0, box.left - left);
    const int firstY = std::max<int>(0, box.top - top);
    const int endX = std::min<int>(width_, box.right - left);
    const int endY = std::min<int>(height_, box.bottom - top);
    if (endX <= firstX || endY <= firstY) return;
    const int shownWidth = endX - firstX;
    const int shownHeight = endY - firstY;
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(shownWidth) * shownHeight);
    for (int y = 0; y < shownHeight; ++y) {
        const Colour* row = pixels_.Row(firstY + y) + firstX;
        std::uint32_t* out = shown.data() + static_cast<std::size_t>(y) * shownWidth;
        for (int x = 0; x < shownWidth; ++x) out[x] = row[x].Rrggbb();  // 0x00RRGGBB is blue, green, red in memory
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shownWidth;
    info.bmiHeader.biHeight = -shownHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc, left + firstX, top + firstY, static_cast<DWORD>(shownWidth),
                        static_cast<DWORD>(shownHeight), 0, 0, 0, static_cast<UINT>(shownHeight), shown.data(), &info,
                        DIB_RGB_COLORS);
}

namespace {

// Icons and metafiles are small; a file far larger is refused unread.
constexpr std::uint64_t kMaxShownOnlyBytes = std::uint64_t{64} << 20;

// The whole file, opened by the file layer, which refuses whatever is not a
// regular file without waiting on it.
std::vector<std::uint8_t> ReadWhole(const std::string& path, const char* kind) {
    const InputFile file(path);
    if (file.Size() > kMaxShownOnlyBytes) throw PictureError(std::string("Invalid ") + kind + ": the file is too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    bytes.resize(file.ReadSome(0, bytes));
    return bytes;
}

std::uint32_t Little32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}
std::uint16_t Little16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// The first picture of an icon file, as the classic desktop showed an icon.
ShownPicture LoadIcon(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadWhole(path, "icon");
    const auto invalid = [] { return PictureError("Invalid icon"); };
    // A directory of pictures: reserved 0, type 1, count; then 16 bytes each.
    if (bytes.size() < 22 || Little16(&bytes[0]) != 0 || Little16(&bytes[2]) != 1 || Little16(&bytes[4]) == 0)
        throw invalid();
    const std::uint8_t* entry = &bytes[6];
    const std::uint32_t size = Little32(entry + 8);
    const std::uint32_t offset = Little32(entry + 12);
    if (offset > bytes.size() || size > bytes.size() - offset || size < 40) throw invalid();
    const int width = entry[0] == 0 ? 256 : entry[0];
    const int height = entry[1] == 0 ? 256 : entry[1];
    const HICON icon = ::CreateIconFromResourceEx(const_cast<std::uint8_t*>(&bytes[offset]), size, TRUE, 0x00030000,
                                                  width, height, LR_DEFAULTCOLOR);
    if (icon == nullptr) throw invalid();
    return ShownPicture::FromIcon(icon, width, height);
}

// A length in hundredths of a millimetre as pixels at 96 dpi.
int PixelsOf(long hundredthsOfMillimetre) { return MulDiv(static_cast<int>(hundredthsOfMillimetre), 96, 2540); }

// An enhanced metafile, or a placeable Windows metafile (the kind with a
// header giving its size, which pictures saved as .wmf carry).
ShownPicture LoadMetafile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadWhole(path, "metafile");
    const auto invalid = [] { return PictureError("Invalid metafile"); };
    HENHMETAFILE metafile = nullptr;
    int width = 0;
    int height = 0;
    constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
    if (bytes.size() >= 88 && Little32(&bytes[0]) == EMR_HEADER && Little32(&bytes[40]) == ENHMETA_SIGNATURE) {
        metafile = ::SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
        if (metafile == nullptr) throw invalid();
        ENHMETAHEADER header{};
        ::GetEnhMetaFileHeader(metafile, sizeof header, &header);
        width = PixelsOf(header.rclFrame.right - header.rclFrame.left);
        height = PixelsOf(header.rclFrame.bottom - header.rclFrame.top);
    } else if (bytes.size() > 22 + 18 && Little32(&bytes[0]) == kPlaceableKey) {
        const auto box = [&](int at) { return static_cast<std::int16_t>(Little16(&bytes[at])); };
        const int inch = Little16(&bytes[14]);
        if (inch == 0) throw invalid();
        width = MulDiv(box(10) - box(6), 96, inch);
        height = MulDiv(box(12) - box(8), 96, inch);
        METAFILEPICT picture{MM_ANISOTROPIC, MulDiv(width, 2540, 96), MulDiv(height, 2540, 96), nullptr};
        metafile = ::SetWinMetaFileBits(static_cast<UINT>(bytes.size() - 22), &bytes[22], nullptr, &picture);
        if (metafile == nullptr) throw invalid();
    } else {
        throw invalid();
    }
    if (width <= 0 || height <= 0) {
        ::DeleteEnhMetaFile(metafile);
        throw invalid();
    }
    return ShownPicture::FromMetafile(metafile, width, height);
}

}  // namespace

ShownPicture LoadShownPicture(const std::string& path, window_rules::PictureLoader loader) {
    switch (loader) {
    case window_rules::PictureLoader::BitmapReader:
        return ShownPicture::FromBitmap(ReadBitmapFile(path));
    case window_rules::PictureLoader::PlatformIcon:
        return LoadIcon(path);
    case window_rules::PictureLoader::PlatformMetafile:
        return LoadMetafile(path);
    }
    throw PictureError("Unknown picture loader");
}

ResourceBitmap::ResourceBitmap(HINSTANCE instance, int id)
    : bitmap_(static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR))) {}

ResourceBitmap::~ResourceBitmap() {
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
}

void ResourceBitmap::Draw(HDC dc, const RECT& box) const {
    if (bitmap_ == nullptr) return;
    BITMAP facts{};
    ::GetObjectW(bitmap_, sizeof facts, &facts);
    const HDC source = ::CreateCompatibleDC(dc);
    const HGDIOBJ old = ::SelectObject(source, bitmap_);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source, 0, 0, facts.bmWidth,
                 facts.bmHeight, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

}  // namespace tintwell::win32
