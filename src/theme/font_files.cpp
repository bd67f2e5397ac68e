#include "theme/font_files.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <mutex>
namespace orvane {
std::optional<FontEntry> load_font_file(const std::filesystem::path& path) {
  static std::mutex m; static std::map<std::string, FontEntry> cache;
  std::lock_guard<std::mutex> lock(m);
  auto it = cache.find(path.string()); if (it != cache.end()) return it->second;
  int fd = open(path.c_str(), O_RDONLY); if (fd < 0) return std::nullopt;
  struct stat st; if (fstat(fd, &st) != 0 || st.st_size <= 0) { close(fd); return std::nullopt; }
  void* p = mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0); close(fd);
  if (p == MAP_FAILED) return std::nullopt;
  FontEntry e{static_cast<const unsigned char*>(p), static_cast<std::size_t>(st.st_size), 0, 1.0f};
  cache[path.string()] = e; return e;
}
void release_font_pages() {}
std::optional<FontEntry> load_ttc_face(const std::filesystem::path& path, std::string_view name_part) {
  auto e = load_font_file(path); if (!e) return e;
  auto face = find_ttc_face({e->data, e->size}, name_part); if (!face) return std::nullopt;
  e->face = *face; return e;
}
std::optional<int> find_ttc_face(std::span<const unsigned char> b, std::string_view) {
  if (b.size() < 4) return std::nullopt;
  if (!(b[0]=='t'&&b[1]=='t'&&b[2]=='c'&&b[3]=='f')) return 0;
  return std::nullopt;
}
}  // namespace orvane
