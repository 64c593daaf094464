#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tintwell::cli {

// What one picture has to say, printed only once every earlier picture's
// report is out, so the output is the same however many run at once.
struct Report {
    struct Line {
        bool toStdout;
        std::string text;
    };
    bool ok = true;
    std::vector<Line> lines;

    void Out(std::string text) { lines.push_back({true, std::move(text)}); }
    void Error(std::string text) {
        ok = false;
        lines.push_back({false, std::move(text)});
    }
    // On standard error, but no failure: something the user should know.
    void Warn(std::string text) { lines.push_back({false, std::move(text)}); }
};

struct BatchOptions {
    int jobs = 1;
    bool progress = false;  // a "done of total" line on standard error
};

// Runs work(i) for every item on up to `jobs` threads. Items are handed out
// in groups, and one thread runs a whole group in order: items that write the
// same file share a group so they never race. Returns true when every report
// is ok. `work` must not throw.
bool RunBatch(std::size_t itemCount, const std::vector<std::vector<std::size_t>>& groups, const BatchOptions& options,
              const std::function<Report(std::size_t)>& work);

// Groups for `count` items that each write a file of their own: one item a group.
std::vector<std::vector<std::size_t>> OneGroupEach(std::size_t count);

}  // namespace tintwell::cli
