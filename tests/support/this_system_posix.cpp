// What differs on this system: see support/this_system.h and support/linux_only.h.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/linux_only.h"
#include "support/this_system.h"

namespace orvane::test {

const char* const kSystemName = "linux";

// Found through fontconfig, from the packages the setup installs.
std::string missing_system_fonts() { return {}; }

void set_modified_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
  std::filesystem::last_write_time(path, time);
}

std::vector<std::filesystem::path> names_without_text() {
  return {std::filesystem::path(std::string("\xff")), std::filesystem::path(std::string("\xc3"))};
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

}  // namespace orvane::test
