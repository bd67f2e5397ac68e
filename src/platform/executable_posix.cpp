/*
 * Finds the running executable by reading the /proc/self/exe link, returning the errno text when
 * that link cannot be read.
 */
#include <system_error>

#include "platform/executable.h"
#include "platform/files.h"

namespace orvane {

namespace fs = std::filesystem;

Result<fs::path> running_executable() {
  std::error_code ec;
  fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(system_error_text(ec.value()));
  return executable;
}

}  // namespace orvane
