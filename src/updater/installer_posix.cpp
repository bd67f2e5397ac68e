#include <vector>

#include "platform/detached_process.h"
#include "updater/installer.h"

namespace orvane {

namespace fs = std::filesystem;

Status<std::string> start_installer(const fs::path& installer, const fs::path& folder) {
  const std::vector<std::string> args = {"/S", "/UPDATE", "/D=" + folder.string()};
  return start_detached(installer.string(), args, false);
}

}  // namespace orvane
