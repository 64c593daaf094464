#include "conversion/conversion_run.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "files/io_error.h"
#include "files/output_file.h"
#include "files/system.h"
#include "conversion/palette.h"

namespace tintwell {

int ProgressAtRow(std::int32_t row, std::int32_t lastRow) {
    if (lastRow == 0) return 0;
    // long double is the x87 80-bit format on x86-64; its 64-bit mantissa
    // decides some halves (201 rows give 29 at row 59, not 30).
    const long double quotient = static_cast<long double>(row) / static_cast<long double>(lastRow);
    const long double percent = quotient * 100.0L;
    return static_cast<int>(std::nearbyintl(percent));  // the default rounding: halves to even
}

namespace {

// Tells the receiver 0 without letting its own failure hide the error that
// got us here.
void ResetProgressQuietly(const ProgressReceiver& progress) noexcept {
    try {
        if (progress) progress(0);
    } catch (...) {
    }
}

}  // namespace

ConversionOutcome RunConversion(Picture& picture, const std::string& outputPath, const ConversionOptions& options) {
    const std::size_t width = static_cast<std::size_t>(std::max(picture.Width(), 0));
    const std::int32_t lastRow = std::max(picture.Height(), 0) - 1;
    const std::uint64_t height = static_cast<std::uint64_t>(lastRow + 1);
    // Removed again on every way out but a completed run; an earlier .baf
    // stays as it was until the new one is complete. One that cannot be
    // replaced (read-only, in a read-only folder) is told only after the
    // picture is read: a wrong colour is what the user must hear of first.
    std::unique_ptr<PendingOutput> output;
    std::exception_ptr notReplaceable;
    std::string notReplaceableReason;  // in plain words (see IoError::Reason)
    try {
        output = std::make_unique<PendingOutput>(outputPath, width * height);
    } catch (const OutputError& error) {
        notReplaceable = std::current_exception();
        notReplaceableReason = error.Reason();
    }
    // Reading only for a colour to tell of shows no progress: nothing is made.
    const ProgressReceiver none;
    const ProgressReceiver& progress = output ? options.progress : none;
    try {
        const std::size_t piece = std::min(width, static_cast<std::size_t>(std::max(options.pieceWidth, 1)));
        std::vector<Colour> colours(piece);
        std::vector<std::uint8_t> slots(piece);
        for (std::int32_t y = 0; y <= lastRow; ++y) {
            if (options.cancel) options.cancel();
            if (progress) progress(ProgressAtRow(y, lastRow));
            for (std::size_t first = 0; first < width; first += piece) {
                const std::size_t count = std::min(piece, width - first);
                picture.ReadRow(y, static_cast<int>(first), {colours.data(), count});
                const std::size_t wrong = FindPaletteIndices({colours.data(), count}, {slots.data(), count});
                if (wrong < count) {
                    if (progress) progress(0);
                    if (output) output->Discard();
                    const int column = static_cast<int>(first + wrong);
                    const Colour colour = picture.Pixel(column, y);
                    // The earlier .baf no longer matches the picture; but it goes
                    // only once the error is certain: the colour read again, and
                    // all read from one picture. Any failure before keeps it.
                    picture.ConfirmUnchanged();
                    auto outcome = ConversionOutcome::InvalidColour(column, y, colour);
                    // A failure to delete it is told after the colour, which is
                    // still what the user must hear of first.
                    if (!output) {
                        if (files::os::FactsOfNamed(outputPath)) outcome.earlierNotRemoved = notReplaceableReason;
                        return outcome;
                    }
                    try {
                        outcome.earlierRemoved = output->DiscardWithEarlier();
                    } catch (const OutputError& error) {
                        outcome.earlierNotRemoved = error.Reason();
                    }
                    return outcome;
                }
                if (output) output->Append({slots.data(), count});
            }
        }
        picture.ConfirmUnchanged();
        if (!output) std::rethrow_exception(notReplaceable);
        output->Commit();
        if (progress) progress(0);
        return ConversionOutcome::Completed();
    } catch (...) {
        ResetProgressQuietly(progress);
        throw;
    }
}

}  // namespace tintwell
