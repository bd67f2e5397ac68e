#include <system_error>
#include <vector>

#include "platform/detached_process.h"
#include "platform/files.h"
#include "platform/installer.h"

namespace orvane {

namespace fs = std::filesystem;

Result<fs::path> running_executable() {
  std::error_code ec;
  fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(system_error_text(ec.value()));
  return executable;
}

Status<std::string> start_installer(const fs::path& installer, const fs::path& folder) {
  const std::vector<std::string> args = {"/S", "/UPDATE", "/D=" + folder.string()};
  return start_detached(installer.string(), args, false);
}

}  // namespace orvane
