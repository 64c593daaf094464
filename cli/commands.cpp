#include "cli/commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <unordered_map>

#include "bitmap/bitmap_writer.h"
#include "cli/batch.h"
#include "cli/causes.h"
#include "cli/colour_map.h"
#include "conversion/colour_text.h"
#include "cli/fix.h"
#include "cli/interrupt.h"
#include "cli/path_text.h"
#include "cli/picture_source.h"
#include "conversion/baf_freshness.h"
#include "conversion/conversion_run.h"
#include "files/input_file.h"
#include "files/io_error.h"
#include "files/system.h"
#include "conversion/palette.h"

namespace tintwell::cli {

namespace {

// Runs `body`, turning whatever it raises into the picture's error line; a
// failure of the file being written names that file too.
template <typename Body>
Report Guarded(const std::string& rawPath, Body body) {
    const std::string path = ShownPath(rawPath);
    Report report;
    try {
        ThrowIfInterrupted();
        body(report);
    } catch (const OutputError& e) {
        report.Error(path + ": " + ShownPath(e.Path()) + ": " + e.what());
    } catch (const std::bad_alloc&) {
        report.Error(path + ": Not enough memory");
    } catch (const std::exception& e) {
        report.Error(path + ": " + e.what());
    } catch (...) {
        report.Error(path + ": Unexpected error");
    }
    return report;
}

// Paths are UTF-8 throughout; std::filesystem reads a plain string in the
// system's code page, which on Windows is not UTF-8.
std::filesystem::path PathOf(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Pictures whose .baf is the same file (the same name twice, or through a
// link) go to one group and so run one after the other, never at once.
std::vector<std::vector<std::size_t>> GroupsByOutput(const std::vector<std::string>& paths) {
    std::vector<std::vector<std::size_t>> groups;
    std::map<std::string, std::size_t> groupOf;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::error_code error;
        auto output = Utf8Of(std::filesystem::weakly_canonical(PathOf(BafPathFor(paths[i])), error));
        if (error) output = BafPathFor(paths[i]);
        const auto [entry, added] = groupOf.try_emplace(output, groups.size());
        if (added) groups.emplace_back();
        groups[entry->second].push_back(i);
    }
    return groups;
}

std::vector<std::vector<std::size_t>> OneGroupEach(std::size_t count) {
    std::vector<std::vector<std::size_t>> groups(count);
    for (std::size_t i = 0; i < count; ++i) groups[i] = {i};
    return groups;
}

void ConvertOne(const std::string& path, Report& report) {
    auto picture = OpenStreamedPicture(path);
    // The run calls this before every row: the place to stop on Ctrl-C, with
    // its clean-up deleting the unfinished file.
    const auto outcome = RunConversion(*picture, path, picture->Height() - 1, picture->Width() - 1,
                                       [](int) { ThrowIfInterrupted(); });
    if (outcome.kind == ConversionOutcome::Kind::InvalidColour)
        report.Error(ShownPath(path) + ": Invalid Babyz colour found at X " + std::to_string(outcome.x) + ", Y " +
                     std::to_string(outcome.y) + ": " + HexOf(outcome.colour));
}

struct OffPaletteColour {
    Colour colour;
    std::uint64_t count;
    int x;
    int y;
};

// The colours not in the palette: the first `limit` by first pixel, each with
// its count, and how many more there are. Memory stays bounded whatever the
// picture holds: one bit per possible colour says which were seen, and only
// the listed ones are counted one by one.
struct OffPaletteSurvey {
    std::vector<OffPaletteColour> listed;
    std::uint64_t moreColours = 0;
    std::uint64_t morePixels = 0;
};

OffPaletteSurvey SurveyOffPalette(Picture& picture, std::size_t limit) {
    OffPaletteSurvey survey;
    std::vector<bool> seen(std::size_t{1} << 24);
    std::unordered_map<Colour, std::size_t> listedIndex;
    std::vector<Colour> row(static_cast<std::size_t>(std::max(picture.Width(), 0)));
    constexpr std::size_t kNotListed = SIZE_MAX;
    // Wrong colours come in runs; the last one saves most of the look-ups.
    Colour lastColour;
    std::size_t lastIndex = kNotListed;
    bool haveLast = false;
    for (int y = 0; y < picture.Height(); ++y) {
        ThrowIfInterrupted();
        picture.ReadRow(y, row);
        for (std::size_t x = 0; x < row.size(); ++x) {
            const Colour colour = row[x];
            if (FindPaletteIndex(colour) >= 0) continue;
            if (!haveLast || colour != lastColour) {
                haveLast = true;
                lastColour = colour;
                if (!seen[colour.RedLowWord()]) {
                    seen[colour.RedLowWord()] = true;
                    if (survey.listed.size() < limit) {
                        listedIndex.emplace(colour, survey.listed.size());
                        survey.listed.push_back({colour, 0, static_cast<int>(x), y});
                    } else {
                        ++survey.moreColours;
                    }
                }
                const auto found = listedIndex.find(colour);
                lastIndex = found == listedIndex.end() ? kNotListed : found->second;
            }
            if (lastIndex == kNotListed) {
                ++survey.morePixels;
            } else {
                ++survey.listed[lastIndex].count;
            }
        }
    }
    return survey;
}

void CheckOne(const std::string& rawPath, std::size_t limit, bool withMap, Report& report) {
    auto picture = OpenStreamedPicture(rawPath);
    const OffPaletteSurvey survey = SurveyOffPalette(*picture, limit);
    const std::string path = ShownPath(rawPath);
    if (survey.listed.empty() && survey.moreColours == 0) {
        report.Out(path + ": ok");
        return;
    }
    report.ok = false;
    for (const auto& wrong : survey.listed) {
        const int slot = NearestPaletteSlot(wrong.colour);
        const Colour nearest = PaletteColour(slot);
        report.Out(path + ": " + HexOf(wrong.colour) + " " + std::to_string(wrong.count) + " pixels, first at X " +
                   std::to_string(wrong.x) + ", Y " + std::to_string(wrong.y) + ", nearest " + HexOf(nearest) +
                   " (slot " + std::to_string(slot) + ")");
    }
    if (survey.moreColours > 0)
        report.Out(path + ": " + std::to_string(survey.moreColours) + " more colours, " +
                   std::to_string(survey.morePixels) + " pixels");
    for (const auto& cause : LikelyCauses(*picture)) report.Out(path + ": " + cause);
    if (withMap) {
        WriteColourMap(*picture, MapPathFor(rawPath));
        report.Out(path + ": map " + ShownPath(MapPathFor(rawPath)));
    }
}

// A .baf read a band of rows at a time, from whichever end it is asked for.
class BafRows {
public:
    explicit BafRows(const std::string& path) : file_(path) {}

    std::uint64_t Size() const { return file_.Size(); }

    void SetWidth(int width) {
        width_ = static_cast<std::size_t>(width);
        bandRows_ = std::max<std::size_t>(1, kBandBytes / width_);
    }

    bool SameFileAs(const std::string& path) const { return file_.SameFileAs(path); }
    void ConfirmUnchanged() const { file_.ConfirmUnchanged(); }

    void Row(int y, std::span<std::uint8_t> row) {
        ThrowIfInterrupted();
        const auto wanted = static_cast<std::size_t>(y);
        if (band_.empty() || wanted < first_ || wanted >= first_ + band_.size() / width_) {
            // Rows are asked for from the bottom up, so the band ends at this one.
            first_ = wanted + 1 >= bandRows_ ? wanted + 1 - bandRows_ : 0;
            band_.resize((wanted + 1 - first_) * width_);
            ReadAt(static_cast<std::uint64_t>(first_) * width_, band_);
        }
        std::copy_n(band_.begin() + static_cast<std::ptrdiff_t>((wanted - first_) * width_), width_, row.begin());
    }

private:
    static constexpr std::size_t kBandBytes = std::size_t{1} << 20;

    void ReadAt(std::uint64_t offset, std::vector<std::uint8_t>& bytes) {
        if (file_.ReadSome(offset, bytes) != bytes.size()) throw FileChangedError();  // it shrank since it was opened
    }

    InputFile file_;
    std::size_t width_ = 1;
    std::size_t bandRows_ = 1;
    std::size_t first_ = 0;
    std::vector<std::uint8_t> band_;
};

}  // namespace

int ConvertPictures(const std::vector<std::string>& given, int jobs, bool quiet, bool changedOnly) {
    std::vector<std::string> paths;
    for (const auto& path : given)
        if (!changedOnly || !BafIsUpToDate(path)) paths.push_back(path);
    BatchOptions options;
    options.jobs = jobs;
    options.progress = !quiet && files::os::StandardErrorIsTerminal();
    const bool ok = RunBatch(paths.size(), GroupsByOutput(paths), options, [&paths](std::size_t i) {
        return Guarded(paths[i], [&](Report& report) { ConvertOne(paths[i], report); });
    });
    if (changedOnly && !quiet && !WasInterrupted()) {
        std::printf("%s\n", SkippedLine(given.size() - paths.size()).c_str());
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}

Report ConvertOnePicture(const std::string& path, bool sayConverted, bool* changedWhileRead) {
    bool changed = false;
    Report report = Guarded(path, [&](Report& lines) {
        try {
            ConvertOne(path, lines);
        } catch (const FileChangedError&) {
            if (!changedWhileRead) throw;
            changed = true;
            return;
        }
        if (lines.ok && sayConverted) lines.Out(ShownPath(path) + ": converted");
    });
    if (!changed) return report;
    *changedWhileRead = true;
    return {};
}

std::string SkippedLine(std::size_t skipped) {
    return skipped == 1 ? "1 picture skipped, its .baf up to date"
                        : std::to_string(skipped) + " pictures skipped, their .baf up to date";
}

int CheckPictures(const std::vector<std::string>& paths, std::size_t limit, bool withMaps) {
    const bool ok = RunBatch(paths.size(), OneGroupEach(paths.size()), BatchOptions{}, [&](std::size_t i) {
        return Guarded(paths[i], [&](Report& report) { CheckOne(paths[i], limit, withMaps, report); });
    });
    return ok ? 0 : 1;
}

int FixPicture(const std::string& path, const std::string& outPath, double maxDistance) {
    const bool ok = RunBatch(1, OneGroupEach(1), BatchOptions{}, [&](std::size_t) {
        return Guarded(path, [&](Report& report) { FixOne(path, outPath, maxDistance, report); });
    });
    return ok ? 0 : 1;
}

void RenderBafFile(int width, const std::string& bafPath, const std::string& outPath) {
    if (width < 1) throw RenderError("The width must be at least 1, not " + std::to_string(width));
    BafRows baf(bafPath);
    // The new file would be renamed over the one being read.
    if (baf.SameFileAs(outPath)) throw RenderError(ShownPath(outPath) + ": The output cannot be the file being read");
    if (baf.Size() == 0) throw RenderError("The file is empty");
    if (baf.Size() % static_cast<std::uint64_t>(width) != 0)
        throw RenderError("Its " + std::to_string(baf.Size()) + " bytes are not whole rows of " +
                          std::to_string(width) + " pixels");
    const std::uint64_t height = baf.Size() / static_cast<std::uint64_t>(width);
    if (!FitsIndexedBitmap(width, static_cast<std::int64_t>(height)))
        throw RenderError(std::to_string(width) + " by " + std::to_string(height) +
                          " pixels is too large for a bitmap file");
    baf.SetWidth(width);
    // Rows go from the bottom up: the top row is the last one read.
    WriteIndexedBitmap(outPath, width, static_cast<int>(height), BabyzColours,
                       [&baf](int y, std::span<std::uint8_t> row) {
                           baf.Row(y, row);
                           if (y == 0) baf.ConfirmUnchanged();
                       });
}

int RenderBaf(int width, const std::string& bafPath, const std::string& outPath) {
    const bool ok = RunBatch(1, OneGroupEach(1), BatchOptions{}, [&](std::size_t) {
        return Guarded(bafPath, [&](Report&) { RenderBafFile(width, bafPath, outPath); });
    });
    return ok ? 0 : 1;
}

}  // namespace tintwell::cli
