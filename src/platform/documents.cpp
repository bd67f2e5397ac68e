/*
 * Joins Documents onto HOME, or onto USERPROFILE when HOME yields nothing; existence is never
 * checked.
 */
#include "platform/documents.h"

#include "platform/paths.h"

namespace orvane {

std::optional<std::filesystem::path> documents_folder() {
  std::optional<std::filesystem::path> home = env_path("HOME");
  if (!home) home = env_path("USERPROFILE");
  if (!home) return std::nullopt;
  return *home / "Documents";
}

}  // namespace orvane
