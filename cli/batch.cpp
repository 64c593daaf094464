#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/streams.h"
#include "cli/system.h"

namespace tintwell::cli {

namespace {

class Printer {
public:
    Printer(std::size_t count, bool progress)
        : reports_(count), progress_(progress), handOverEach_(progress || EitherStreamIsTerminal()) {
        if (progress_) ShowProgress();
        HandOver();
    }

    void Deliver(std::size_t index, Report report) {
        std::lock_guard lock(mutex_);
        reports_[index] = std::move(report);
        ++done_;
        if (progress_) EraseProgress();
        while (next_ < reports_.size() && reports_[next_]) {
            Print(*reports_[next_]);
            allOk_ = allOk_ && reports_[next_]->ok;
            reports_[next_].reset();
            ++next_;
        }
        // The line goes once all are done, leaving only the errors on screen.
        if (progress_ && done_ < reports_.size()) ShowProgress();
        if (HandOverDue()) HandOver();
    }

    // After Ctrl-C some pictures never ran: what the others said still
    // goes out, in order, and the progress line goes.
    void Finish() {
        std::lock_guard lock(mutex_);
        if (progress_ && done_ < reports_.size()) EraseProgress();
        for (; next_ < reports_.size(); ++next_) {
            if (!reports_[next_]) {
                allOk_ = false;
                continue;
            }
            Print(*reports_[next_]);
            allOk_ = allOk_ && reports_[next_]->ok;
        }
        HandOver();
    }

    bool AllOk() const { return allOk_; }

private:
    void ShowProgress() {
        progressLine_ = std::to_string(done_) + " of " + Counted(reports_.size(), "picture", "pictures") + " done";
        pending_.Add(Stream::Error, progressLine_);
    }

    // Where escape sequences would show as text, the line is written over with spaces.
    void EraseProgress() {
        std::string erase = "\r\033[K";
        if (!ErrorTakesEscapes()) {
            erase.assign(progressLine_.size() + 2, ' ');
            erase.front() = erase.back() = '\r';
        }
        pending_.Add(Stream::Error, erase);
    }

    void Print(const Report& report) {
        for (const auto& line : report.lines)
            pending_.AddLine(line.toStdout ? Stream::Output : Stream::Error, line.text);
    }

    // A line that cannot be written fails the run; nothing after it is written.
    void HandOver() {
        if (pending_.Empty()) return;
        lastHandOver_ = Clock::now();
        if (!WriteText(std::exchange(pending_, {}))) allOk_ = false;
    }

    // Where no one watches the lines come, they go out in batches: a hand-off
    // to the writing thread costs as much as checking a small picture. A batch
    // goes once it would fill the C library's buffer for a pipe or a file, so
    // that a reader sees the first lines when it would have line by line, and
    // a write that fails stops the work as soon; after that, at most every
    // kHandOverEvery, or once it is this large.
    static constexpr std::size_t kBufferedBytes = 4096;
    static constexpr std::size_t kMostPendingBytes = 64 * 1024;
    static constexpr auto kHandOverEvery = std::chrono::milliseconds(10);

    bool HandOverDue() const {
        if (handOverEach_ || pending_.Bytes() >= kMostPendingBytes) return true;
        return pending_.Bytes() >= kBufferedBytes &&
               (!lastHandOver_ || Clock::now() - *lastHandOver_ >= kHandOverEvery);
    }

    std::mutex mutex_;
    std::vector<std::optional<Report>> reports_;
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    bool allOk_ = true;
    bool progress_;
    bool handOverEach_;  // a person reads them as they come
    std::string progressLine_;
    StreamText pending_;  // printed, not yet handed over
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> lastHandOver_;
};

}  // namespace

bool RunBatch(std::size_t itemCount, const std::vector<std::vector<std::size_t>>& groups, const BatchOptions& options,
              const std::function<Report(std::size_t)>& work) {
    Printer printer(itemCount, options.progress);
    std::atomic<std::size_t> nextGroup{0};
    const auto worker = [&] {
        // After Ctrl-C, or once the output is gone, no new picture is started.
        for (std::size_t group; !ShouldStop() && (group = nextGroup.fetch_add(1)) < groups.size();)
            for (const std::size_t item : groups[group]) printer.Deliver(item, work(item));
    };
    const std::size_t threads = std::min<std::size_t>(std::max(options.jobs, 1), groups.size());
    if (threads <= 1) {
        worker();
    } else {
        std::vector<std::jthread> pool;
        for (std::size_t i = 0; i < threads; ++i) pool.emplace_back(worker);
    }
    printer.Finish();
    return printer.AllOk();
}

std::vector<std::vector<std::size_t>> OneGroupEach(std::size_t count) {
    std::vector<std::vector<std::size_t>> groups(count);
    for (std::size_t i = 0; i < count; ++i) groups[i] = {i};
    return groups;
}

}  // namespace tintwell::cli
