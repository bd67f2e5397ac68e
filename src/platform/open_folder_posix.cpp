#include "platform/open_folder.h"

#include <system_error>
#include <vector>

#include "platform/spawn_posix.h"

namespace orvane {

bool open_in_file_manager(const std::filesystem::path& folder, const std::string& program) {
  std::error_code ec;
  // Absolute, so that a folder whose name starts with "-" is not an option.
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (ec) return false;
  return spawn_reaped({program, absolute.string()}, SpawnSetup{true, false, true}) == 0;
}

bool open_in_file_manager(const std::filesystem::path& folder) { return open_in_file_manager(folder, "xdg-open"); }

}  // namespace orvane
