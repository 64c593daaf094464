#pragma once

// For the length of a scope, this process is one whose limits and rights
// count: POSIX only, as the window tests that use it are.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

#include <gtest/gtest.h>

namespace tintwell::testing {

// "nobody" for file rights (root ignores them), or a file-size limit (0: none).
class Constrained {
public:
    Constrained(bool unprivileged, std::uint64_t fileSizeLimit) {
        if (unprivileged && ::geteuid() == 0) {
            dropped_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
            EXPECT_TRUE(dropped_) << "could not become nobody";
        }
        if (fileSizeLimit != 0) {
            ::getrlimit(RLIMIT_FSIZE, &saved_);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), saved_.rlim_max};
            limited_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            EXPECT_TRUE(limited_);
        }
    }
    ~Constrained() {
        if (limited_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        if (dropped_) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
    Constrained(const Constrained&) = delete;
    Constrained& operator=(const Constrained&) = delete;

private:
    bool dropped_ = false;
    bool limited_ = false;
    rlimit saved_{};
};

}  // namespace tintwell::testing
