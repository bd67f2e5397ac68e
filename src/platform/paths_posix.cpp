/*
 * Linux forms of the path helpers: XDG bases with HOME fallbacks, environment values kept as raw
 * bytes, and arguments copied from argv.
 */
#include "platform/paths.h"

#include <cstdlib>

#include "util/utf8.h"

namespace orvane {

std::optional<std::filesystem::path> app_data_base() {
  // A relative XDG value is skipped, not an error: with XDG_CONFIG_HOME=conf and HOME=/home/u the
  // result is /home/u/.config.
  if (auto xdg = absolute_env("XDG_CONFIG_HOME")) return xdg;
  if (auto home = absolute_env("HOME")) return *home / ".config";
  return std::nullopt;
}

std::optional<std::filesystem::path> user_cache_dir() {
  if (auto xdg = absolute_env("XDG_CACHE_HOME")) return xdg;
  if (auto home = absolute_env("HOME")) return *home / ".cache";
  return std::nullopt;
}

std::optional<std::filesystem::path> env_path(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == 0) return std::nullopt;
  return std::filesystem::path(v);
}

std::string_view platform_name() { return "linux"; }

std::vector<std::string> program_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace orvane
