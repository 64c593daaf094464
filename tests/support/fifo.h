#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tintwell::testing {

inline void MakeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make a named pipe at " + path);
}

// A reader that wrongly waits on a named pipe would hang the test for ever.
// After a grace period this keeps opening the pipes for writing, which lets
// such a reader go on (to fail the test by its time) instead.
class FifoUnblocker {
public:
    explicit FifoUnblocker(std::vector<std::string> pipes)
        : thread_([pipes = std::move(pipes)](std::stop_token stop) {
              const auto start = std::chrono::steady_clock::now();
              while (!stop.stop_requested()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  if (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) continue;
                  for (const auto& pipe : pipes) {
                      // Succeeds only while someone holds the pipe open for reading.
                      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                      if (fd >= 0) ::close(fd);
                  }
              }
          }) {}

private:
    std::jthread thread_;
};

}  // namespace tintwell::testing
