// What differs on this system: see support/this_system.h and support/linux_only.h.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "support/linux_only.h"
#include "support/this_system.h"

namespace orvane::test {

const char* const kSystemName = "linux";

// Found through fontconfig, from the packages the setup installs.
std::string missing_system_fonts() { return {}; }

void set_modified_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
  std::filesystem::last_write_time(path, time);
}

// In the header's order: a byte that never starts a character, then a lead byte with nothing after
// it.
std::vector<std::filesystem::path> names_without_text() {
  return {std::filesystem::path(std::string("\xff")), std::filesystem::path(std::string("\xc3"))};
}

std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  std::error_code ec;
  // An unreadable task folder sets ec and gives an empty list; getline strips each comm file's
  // newline.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm", std::ios::binary);
    std::string line;
    std::getline(comm, line);
    names.push_back(line);
  }
  return names;
}

extern const bool kRunsLinuxOnlyCases;
const bool kRunsLinuxOnlyCases = true;

// Fails when anything already has that name.
bool make_fifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

void release_fifo(const std::filesystem::path& path) {
  // With O_NONBLOCK the open fails at once when no reader has the FIFO open, so this never waits;
  // when one is waiting in its own open, this open and close let it go on and read end of file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}

std::filesystem::path endless_device() { return "/dev/zero"; }

bool running_as_root() { return ::geteuid() == 0; }

bool limit_file_size(std::uint64_t bytes) {
  // The write fails instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limits both become `bytes`.
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace orvane::test
