#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/input_file.h"

namespace tintwell {

// A .baf read back a band of rows at a time, from whichever end rows are
// asked for; rows longer than a band straight from the file, as asked for. A
// .baf holds no width: whoever reads it says how wide it is.
class BafReader {
public:
    explicit BafReader(const std::string& path) : file_(path) {}

    const InputFile& File() const { return file_; }
    std::uint64_t Size() const { return file_.Size(); }

    void SetWidth(int width);

    // piece.size() bytes of row y (0 is the top) from column firstColumn.
    // Raises FileChangedError if the file shrank since it was opened.
    void Row(int y, int firstColumn, std::span<std::uint8_t> piece);

    void ConfirmUnchanged() const { file_.ConfirmUnchanged(); }

private:
    static constexpr std::size_t kBandBytes = std::size_t{1} << 20;

    InputFile file_;
    std::size_t width_ = 1;
    std::size_t bandRows_ = 1;
    std::size_t first_ = 0;
    std::vector<std::uint8_t> band_;
};

}  // namespace tintwell
