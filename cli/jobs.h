#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tintwell::cli {

// How many pictures convert at a time when --jobs is not given.
//
// Every output is created and renamed into its folder under that folder's
// lock in the system: with small pictures those steps are most of the work,
// and a third writer in one folder only spins on the lock (10,000 sprites in
// one folder take the same time with 2 writers as with 15, at 6 times the CPU).
// So each output folder gets 2 writers, and one more for every 48 KiB of an
// average picture's file, whose reading and converting run outside the lock;
// the sum, at most `cores`, and at most one per picture.
int AutomaticJobs(const std::vector<std::string>& outputs, std::uint64_t averagePictureBytes, int cores);

// The same for converting these pictures into their .baf files, the average
// size taken from a few of the pictures spread over the list, and the number
// of cores this machine has.
int AutomaticJobs(const std::vector<std::string>& pictures);

}  // namespace tintwell::cli
