/*
 * On Linux, collects each loaded object whose file name starts with the prefix, then reopens it
 * with RTLD_NOLOAD and RTLD_NODELETE, which pins it without loading anything new.
 */
#include <dlfcn.h>
#include <link.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/loaded_modules.h"

namespace orvane {

namespace {

struct Search {
  std::string_view prefix;
  std::vector<std::string> found;
};

}  // namespace

void keep_modules_loaded(std::string_view prefix) {
  // Allocated and never freed, so the lock and the set outlive static destruction and stay usable
  // from late calls.
  static auto* mutex = new std::mutex;
  static auto* kept = new std::set<std::string>;
  std::lock_guard<std::mutex> lock(*mutex);
  Search search{prefix, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
        const std::size_t slash = path.rfind('/');
        const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (file.starts_with(s->prefix)) s->found.emplace_back(path);
        return 0;
      },
      &search);
  // Outside the walk, which holds the loader's lock.
  for (const std::string& path : search.found) {
    if (kept->contains(path)) continue;
    // Only pinned paths are recorded, so a failed reopen is tried again next call.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr) kept->insert(path);
  }
}

}  // namespace orvane
