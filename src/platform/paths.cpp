/*
 * Path helpers shared by both systems, built on each system's env_path.
 */
#include "platform/paths.h"

namespace orvane {

std::optional<std::filesystem::path> absolute_env(const char* name) {
  std::optional<std::filesystem::path> p = env_path(name);
  if (!p || !p->is_absolute()) return std::nullopt;
  return p;
}

}  // namespace orvane
