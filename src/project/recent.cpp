#include "project/recent.h"

#include <string_view>

namespace orvane {

namespace {

// Components of a path: whether it is rooted, whether it starts with ".", and
// the other parts without empty and "." ones.
struct PathKey {
  bool rooted = false;
  bool leading_dot = false;
  std::vector<std::string_view> parts;
  bool operator==(const PathKey&) const = default;
};

PathKey key_of(const std::string& s) {
  PathKey k;
  std::string_view v(s);
  k.rooted = v.starts_with('/');
  bool first = true;
  while (!v.empty()) {
    const std::size_t slash = v.find('/');
    const std::string_view part = v.substr(0, slash);
    v = slash == std::string_view::npos ? std::string_view() : v.substr(slash + 1);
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
  return key_of(a.native()) == key_of(b.native());
}

void push_recent(std::vector<std::filesystem::path>& recent, const std::filesystem::path& path) {
  std::erase_if(recent, [&](const std::filesystem::path& p) { return same_path(p, path); });
  recent.insert(recent.begin(), path);
  if (recent.size() > kRecentKept) recent.resize(kRecentKept);
}

}  // namespace orvane
