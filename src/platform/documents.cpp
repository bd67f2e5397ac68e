#include "platform/documents.h"

#include <cstdlib>

namespace orvane {

std::optional<std::filesystem::path> documents_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == 0) home = std::getenv("USERPROFILE");
  if (home == nullptr || *home == 0) return std::nullopt;
  return std::filesystem::path(home) / "Documents";
}

}  // namespace orvane
