#include "platform/files.h"

#include <atomic>

#include "platform/utf8_path.h"

namespace orvane {

std::filesystem::path temporary_sibling(const std::filesystem::path& file, std::string_view extension) {
  static std::atomic<std::uint64_t> counter{0};
  const std::uint64_t n = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  std::string tag = "." + std::to_string(this_process_id()) + "-" + std::to_string(n) + ".";
  tag += extension;
  std::filesystem::path name = file.filename().stem();
  name += path_from_utf8(tag);
  return file.parent_path() / name;
}

}  // namespace orvane
