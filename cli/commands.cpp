#include "cli/commands.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <map>
#include <new>
#include <vector>

#include "analysis/colour_map.h"
#include "analysis/off_palette.h"
#include "analysis/render.h"
#include "cli/batch.h"
#include "cli/causes.h"
#include "cli/file_traits_text.h"
#include "conversion/colour_text.h"
#include "cli/fix.h"
#include "cli/interrupt.h"
#include "cli/jobs.h"
#include "cli/path_text.h"
#include "cli/picture_source.h"
#include "cli/report_option.h"
#include "cli/streams.h"
#include "cli/system.h"
#include "conversion/baf_freshness.h"
#include "files/output_groups.h"
#include "conversion/baf_reader.h"
#include "conversion/conversion_run.h"
#include "conversion/error_text.h"
#include "conversion/output_names.h"
#include "conversion/palette.h"
#include "files/io_error.h"

namespace tintwell::cli {

namespace {

// Runs `body`, turning whatever it raises into the picture's error line; a
// failure of the file being written names that file too.
template <typename Body>
Report RunReportingErrors(const std::string& rawPath, Body body) {
    const std::string path = ShownPath(rawPath);
    Report report;
    try {
        ThrowIfInterrupted();
        body(report);
    } catch (...) {
        // Messages can hold parts of names too (an extension, an output's path).
        report.Error(path + ": " + ShownPath(ProblemText(std::current_exception())));
    }
    return report;
}

// Converts one picture into its .baf; a colour outside the palette is told in
// `report`, anything else is thrown. Tells the page (when there is one) about
// the picture once it converted; when it did not, what stopped it.
void WriteBaf(const std::string& path, bool allowLarge, Report& report, PageNotes* notes = nullptr,
              std::size_t index = 0) {
    auto picture = OpenStreamedPicture(path);
    RefuseLargeOutput(path, BafPathFor(path),
                      static_cast<std::uint64_t>(picture->Width()) * static_cast<std::uint64_t>(picture->Height()),
                      allowLarge);
    // No progress within a picture is shown, so none is worked out. The run
    // checks for Ctrl-C before every row, its clean-up deleting the
    // unfinished file.
    const auto outcome = RunConversion(*picture, BafPathFor(path), {.cancel = ThrowIfInterrupted});
    if (outcome.kind != ConversionOutcome::Kind::InvalidColour) {
        if (notes) notes->Clean(index);
        return;
    }
    report.Error(ShownPath(path) + ": " + InvalidColourText(outcome.x, outcome.y, outcome.colour));
    if (!outcome.earlierNotRemoved.empty())
        report.Error(ShownPath(path) + ": " +
                     ShownPath(OutputProblemText(BafPathFor(path), outcome.earlierNotRemoved)));
    // Said, so that a .baf gone missing is never a mystery.
    const std::string removed = outcome.earlierRemoved ? EarlierBafRemovedText(BafPathFor(path)) : "";
    if (outcome.earlierRemoved) report.Warn(ShownPath(path) + ": " + ShownPath(removed));
    if (!notes) return;
    try {
        notes->NotConverted(index, removed);
    } catch (...) {
        // Changed since, say: the line above stands, and the page says why
        // it has no more.
        notes->Unreadable(index, ProblemText(std::current_exception()));
    }
}

void CheckOne(const std::string& rawPath, std::size_t limit, bool withMap, bool allowLarge, Report& report,
              PageNotes& notes, std::size_t index) {
    auto picture = OpenStreamedPicture(rawPath);
    // The likely causes come from the same reading of the picture.
    CauseFinder causes(picture->Width());
    SurveyOptions options;
    // The page counts more colours than the lines list, to list those with
    // most pixels: it is read at leisure.
    options.limit = notes.Active() ? std::max(limit, tintwell::report::kSurveyedColours) : limit;
    const OffPaletteSurvey survey = SurveyOffPalette(*picture, options, ThrowIfInterrupted, &causes);
    const std::string path = ShownPath(rawPath);
    if (survey.Clean()) {
        notes.Clean(index);
        report.Out(path + ": " + kCleanText);
        return;
    }
    report.ok = false;
    std::vector<LikelyCause> likely = causes.Finish();
    if (notes.Active()) notes.WrongColours(index, *picture, survey, likely);
    const std::size_t lines = std::min(limit, survey.listed.size());
    report.lines.reserve(report.lines.size() + lines + 4);
    for (const auto& wrong : std::span(survey.listed).first(lines)) {
        const int slot = NearestPaletteSlot(wrong.colour);
        const Colour nearest = PaletteColour(slot);
        // Built in one string: a check of many pictures prints thousands of
        // these.
        std::string line;
        line.reserve(path.size() + 96);
        line.append(path).append(": ").append(WrongColourText(wrong.colour, wrong.count, wrong.x, wrong.y));
        line.append(", nearest ").append(HexOf(nearest)).append(" (slot ").append(std::to_string(slot)).append(")");
        report.Out(std::move(line));
    }
    std::uint64_t moreColours = survey.moreColours + (survey.listed.size() - lines);
    std::uint64_t morePixels = survey.morePixels;
    for (const auto& wrong : std::span(survey.listed).subspan(lines)) morePixels += wrong.count;
    if (moreColours > 0)
        report.Out(path + ": " + Counted(moreColours, "more colour", "more colours") + ", " +
                   Counted(morePixels, "pixel", "pixels"));
    // Known whole now that every row has been read.
    if (FileTraitsWorthSaying(picture->Traits()))
        report.Out(path + ": " + ShownPath(FileTraitsText(picture->Traits())));
    const std::optional<MakerGuess> maker = MakerOf(picture->Traits());
    for (const LikelyCause& cause : likely) {
        report.Out(path + ": " + CauseText(cause));
        if (const std::string advice = AdviceText(cause, maker); !advice.empty()) report.Out(path + ": " + advice);
    }
    if (withMap) {
        RefuseLargeOutput(rawPath, MapPathFor(rawPath), ColourBitmapBytes(picture->Width(), picture->Height()),
                          allowLarge);
        WriteColourMap(*picture, MapPathFor(rawPath), ThrowIfInterrupted);
        report.Out(path + ": map " + ShownPath(MapPathFor(rawPath)));
    }
}

}  // namespace

BafFreshness FreshnessOfBafFor(const std::string& picturePath) {
    std::uint64_t pixels = 0;
    try {
        const auto picture = OpenStreamedPicture(picturePath);
        pixels = static_cast<std::uint64_t>(picture->Width()) * static_cast<std::uint64_t>(picture->Height());
    } catch (...) {
        return BafFreshness::OutOfDate;  // converting tells what is wrong with it
    }
    return FreshnessOfBaf(picturePath, pixels);
}

int ConvertPictures(const std::vector<std::string>& given, int jobs, bool quiet, bool allowLarge, bool changedOnly,
                    const std::string& reportPath) {
    std::vector<std::string> paths;
    std::vector<bool> datedAhead;
    for (const auto& path : given) {
        const BafFreshness freshness = changedOnly ? FreshnessOfBafFor(path) : BafFreshness::OutOfDate;
        if (freshness == BafFreshness::UpToDate) continue;
        paths.push_back(path);
        datedAhead.push_back(freshness == BafFreshness::PictureDatedAhead);
    }
    const std::vector<std::string> outputs = BafPathsFor(paths);
    BatchOptions options;
    options.jobs = jobs > 0 ? jobs : AutomaticJobs(paths);
    options.progress = !quiet && StandardErrorIsTerminal();
    PageNotes notes(reportPath, tintwell::report::PageKind::Convert, paths);
    const bool ok = RunBatch(paths.size(), GroupsByOutput(outputs), options, [&](std::size_t i) {
        return RunReportingErrors(paths[i], [&](Report& report) {
            // Said whether or not it converts: the next run converts it again all the same.
            if (datedAhead[i]) report.Warn(ShownPath(paths[i]) + ": " + kDatedAheadText);
            try {
                WriteBaf(paths[i], allowLarge, report, &notes, i);
            } catch (...) {
                notes.Unreadable(i, ProblemText(std::current_exception()));
                throw;
            }
        });
    });
    const std::size_t skipped = given.size() - paths.size();
    const bool said = quiet || skipped == 0 || WasInterrupted() || WriteLine(Stream::Output, SkippedLine(skipped));
    const bool written = notes.Finish();
    return ok && said && written ? 0 : 1;
}

Report ConvertAndReport(const std::string& path, bool sayConverted, bool allowLarge, bool* changedWhileRead) {
    bool changed = false;
    Report report = RunReportingErrors(path, [&](Report& lines) {
        try {
            WriteBaf(path, allowLarge, lines);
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

int CheckPictures(const std::vector<std::string>& paths, std::size_t limit, bool withMaps, bool allowLarge,
                  const std::string& reportPath) {
    PageNotes notes(reportPath, tintwell::report::PageKind::Check, paths);
    const bool ok = RunBatch(paths.size(), OneGroupEach(paths.size()), BatchOptions{}, [&](std::size_t i) {
        return RunReportingErrors(paths[i], [&](Report& report) {
            try {
                CheckOne(paths[i], limit, withMaps, allowLarge, report, notes, i);
            } catch (...) {
                notes.Unreadable(i, ProblemText(std::current_exception()));
                throw;
            }
        });
    });
    const bool written = notes.Finish();
    return ok && written ? 0 : 1;
}

// One at a time, in the order given: a picture named twice, or one that is
// another's output, is then read and written in a known order.
int FixPictures(const std::vector<std::string>& paths, const std::string& outPath, const FixOptions& options,
                bool allowLarge) {
    const bool ok = RunBatch(paths.size(), OneGroupEach(paths.size()), BatchOptions{}, [&](std::size_t i) {
        const std::string out = outPath.empty() ? FixedPathFor(paths[i]) : outPath;
        return RunReportingErrors(paths[i],
                                  [&](Report& report) { FixOne(paths[i], out, options, allowLarge, report); });
    });
    return ok ? 0 : 1;
}

void RenderBafFile(int width, const std::string& bafPath, const std::string& outPath) {
    CheckRenderWidth(width);
    BafReader baf(bafPath);
    RefuseOutputOver(baf.File(), outPath);
    WriteRenderedBaf(baf, width, outPath, ThrowIfInterrupted);
}

int RenderBafs(int width, const std::vector<std::string>& bafPaths, const std::string& outPath) {
    const bool ok = RunBatch(bafPaths.size(), OneGroupEach(bafPaths.size()), BatchOptions{}, [&](std::size_t i) {
        const std::string out = outPath.empty() ? RenderedPathFor(bafPaths[i]) : outPath;
        return RunReportingErrors(bafPaths[i], [&](Report&) { RenderBafFile(width, bafPaths[i], out); });
    });
    return ok ? 0 : 1;
}

}  // namespace tintwell::cli
