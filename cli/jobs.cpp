#include "cli/jobs.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "conversion/output_names.h"
#include "files/system.h"

namespace tintwell::cli {

namespace {

std::string_view FolderOf(std::string_view path) {
#ifdef _WIN32
    const std::size_t end = path.find_last_of("/\\:");
#else
    const std::size_t end = path.rfind('/');
#endif
    return end == std::string_view::npos ? std::string_view() : path.substr(0, end);
}

constexpr std::uint64_t kBytesPerWriter = 48 * 1024;
// Enough to tell sprites from photographs, few enough to cost nothing.
constexpr std::size_t kSampledPictures = 32;

}  // namespace

int AutomaticJobs(const std::vector<std::string>& outputs, std::uint64_t averagePictureBytes, int cores) {
    std::unordered_map<std::string_view, std::uint64_t> picturesIn;
    for (const std::string& output : outputs) ++picturesIn[FolderOf(output)];
    const std::uint64_t perFolder = 2 + averagePictureBytes / kBytesPerWriter;
    std::uint64_t jobs = 0;
    for (const auto& [folder, pictures] : picturesIn) jobs += std::min(perFolder, pictures);
    return static_cast<int>(std::clamp<std::uint64_t>(jobs, 1, static_cast<std::uint64_t>(std::max(cores, 1))));
}

int AutomaticJobs(const std::vector<std::string>& pictures) {
    std::uint64_t bytes = 0;
    std::uint64_t sized = 0;
    const std::size_t step = std::max<std::size_t>(1, pictures.size() / kSampledPictures);
    for (std::size_t i = 0; i < pictures.size(); i += step) {
        // One the system cannot find counts for nothing here; converting tells why.
        if (const auto facts = files::os::FactsOfNamed(pictures[i])) {
            bytes += facts->size;
            ++sized;
        }
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return AutomaticJobs(BafPathsFor(pictures), sized == 0 ? 0 : bytes / sized, cores);
}

}  // namespace tintwell::cli
