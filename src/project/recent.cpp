#include "project/recent.h"

#include <string>

namespace orvane {

namespace {

// Components of a path: its root name (a drive on Windows), whether it is
// rooted, whether it starts with ".", and the other parts without empty and
// "." ones, each in the system's own form (paths compare letter case).
struct PathKey {
  std::filesystem::path root_name;
  bool rooted = false;
  bool leading_dot = false;
  std::vector<std::filesystem::path> parts;
  bool operator==(const PathKey&) const = default;
};

PathKey key_of(const std::filesystem::path& p) {
  PathKey k;
  k.root_name = p.root_name();
  k.rooted = p.has_root_directory();
  bool first = true;
  for (const std::filesystem::path& part : p.relative_path()) {
    if (part.empty()) continue;
    if (part == ".") {
      if (first && !k.rooted) k.leading_dot = true;
      first = false;
      continue;
    }
    first = false;
    k.parts.push_back(part);
  }
  return k;
}

}  // namespace

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return key_of(a) == key_of(b);
}

void push_recent(std::vector<std::filesystem::path>& recent, const std::filesystem::path& path) {
  std::erase_if(recent, [&](const std::filesystem::path& p) { return same_path(p, path); });
  recent.insert(recent.begin(), path);
  if (recent.size() > kRecentKept) recent.resize(kRecentKept);
}

}  // namespace orvane
