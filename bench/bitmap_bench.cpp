// Decoding a 4096 x 4096 24-bit bitmap: whole into memory and streamed row by
// row, against Qt's QImage loading the same file in the same run.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/random_bitmap.h"
#include "bitmap/bitmap_reader.h"

#ifdef TINTWELL_BENCH_QT
#include <QImage>
#include <QString>
#endif

namespace {

using namespace tintwell;

constexpr int kSide = 4096;

// One file for the whole run, removed at exit.
const std::string& BenchFile() {
    // Runs on the first call only. The benchmarks fetch the path before their timing loops, so
    // writing the file is not timed.
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "tintwell-bench-XXXXXX").string();
        // mkdtemp replaces the X's within the string itself, so folder holds the real name
        // afterwards.
        if (!::mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
        const std::string file = folder + "/random24.bmp";
        bench::WriteRandomBitmap24(file, kSide, kSide);
        std::atexit([] { std::filesystem::remove_all(std::filesystem::path(BenchFile()).parent_path()); });
        return file;
    }();
    return path;
}

// Call it after the timing loop, when the iteration count is final. One iteration is 4096 * 4096
// pixels, about 16.8 million, and kIsRate divides the total by the measured time.
void SetPixelRate(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide / 1e6, benchmark::Counter::kIsRate);
}

// The picture lives for one iteration, so its allocation and release are timed along with the
// decoding.
void BM_ReadBitmapFile(benchmark::State& state) {
    const std::string& path = BenchFile();
    for (auto _ : state) {
        PixelBuffer picture = ReadBitmapFile(path);
        benchmark::DoNotOptimize(picture.Data());
    }
    SetPixelRate(state);
}
BENCHMARK(BM_ReadBitmapFile)->Name("Whole/ReadBitmapFile")->Unit(benchmark::kMillisecond)->UseRealTime();

// What a conversion run does: every row from the top into one row buffer.
void BM_Streamed(benchmark::State& state) {
    const std::string& path = BenchFile();
    // Allocated once outside the loop, so the iterations time no row allocation.
    std::vector<Colour> row(kSide);
    std::size_t held = 0;
    for (auto _ : state) {
        StreamedBitmap picture(path);
        for (int y = 0; y < picture.Height(); ++y) picture.ReadRow(y, row);
        benchmark::DoNotOptimize(row.data());
        // Must be read while the picture still exists; the counter is set after the loop has
        // destroyed it.
        held = picture.BytesHeld();
    }
    SetPixelRate(state);
    state.counters["held_bytes"] = static_cast<double>(held);
}
BENCHMARK(BM_Streamed)->Name("Streamed/StreamedBitmap")->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef TINTWELL_BENCH_QT
void BM_QImage(benchmark::State& state) {
    const QString path = QString::fromStdString(BenchFile());
    for (auto _ : state) {
        QImage image(path);
        // QImage's constructor reports a failed load only through a null image, and timing that
        // would give a meaninglessly high rate.
        if (image.isNull()) {
            state.SkipWithError("Qt could not load the file");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    SetPixelRate(state);
}
BENCHMARK(BM_QImage)->Name("Whole/QImage")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
