// What differs on this system: see support/this_system.h and support/linux_only.h.

#include "support/linux_only.h"
#include "support/this_system.h"

namespace orvane::test {

const char* const kSystemName = "windows";

extern const bool kRunsLinuxOnlyCases;
const bool kRunsLinuxOnlyCases = false;

bool make_fifo(const std::filesystem::path&) { return false; }

bool running_as_root() { return false; }

int in_child(const std::function<int()>&) { return 100; }

}  // namespace orvane::test
