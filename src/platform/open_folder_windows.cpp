#include "platform/open_folder.h"

#include <system_error>

#include "platform/detached_process.h"
#include "platform/paths.h"

namespace orvane {

bool open_in_file_manager(const std::filesystem::path& folder, const std::string& program) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (ec) return false;
  return start_detached(program, {path_text(absolute)}, true).ok();
}

bool open_in_file_manager(const std::filesystem::path& folder) { return open_in_file_manager(folder, "explorer"); }

}  // namespace orvane
