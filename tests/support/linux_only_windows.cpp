/*
 * Turns the Linux-only cases off and gives their helpers answers that say no.
 */
#include "support/linux_only.h"

namespace orvane::test {

extern const bool kRunsLinuxOnlyCases;
const bool kRunsLinuxOnlyCases = false;

bool make_fifo(const std::filesystem::path&) { return false; }

bool running_as_root() { return false; }

// Returns 100 without running the function.
int in_child(const std::function<int()>&) { return 100; }

}  // namespace orvane::test
