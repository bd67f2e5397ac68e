// What differs on this system: see support/this_system.h and support/linux_only.h.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/linux_only.h"
#include "support/this_system.h"

namespace orvane::test {

const char* const kSystemName = "linux";

// Found through fontconfig, from the packages the setup installs.
std::string missing_system_fonts() { return {}; }

void set_modified_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
  std::filesystem::last_write_time(path, time);
}

extern const bool kRunsLinuxOnlyCases;
const bool kRunsLinuxOnlyCases = true;

bool make_fifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool running_as_root() { return ::geteuid() == 0; }

int in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int in_child_with_file_size_limit(std::uint64_t bytes, const std::function<int()>& body) {
  return in_child([&] {
    // The write fails instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 101;
    return body();
  });
}

}  // namespace orvane::test
