#include <vector>

#include "platform/detached_process.h"
#include "platform/native_bytes_posix.h"
#include "updater/installer.h"

namespace orvane {

namespace fs = std::filesystem;

// The installer and the folder are handed to the system as paths: their
// bytes as they are, whatever they are.
Status<std::string> start_installer(const fs::path& installer, const fs::path& folder) {
  const std::vector<std::string> args = {"/S", "/UPDATE", "/D=" + native_bytes(folder)};
  return start_detached(native_bytes(installer), args, false);
}

}  // namespace orvane
