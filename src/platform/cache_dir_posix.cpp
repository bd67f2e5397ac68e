#include "platform/cache_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace orvane {

namespace {

// A copy that went round a looping link can leave a tree a hundred levels
// deep or more, which must still go. Deeper trees are left partly in place
// rather than running out of file descriptors.
constexpr int kMaxDepth = 256;

std::vector<std::string> list_names(int dirfd) {
  std::vector<std::string> names;
  const int fd = dup(dirfd);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return names;
  }
  while (const dirent* e = readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

bool remove_at(int dirfd, const std::string& name, int depth);

// Empties the folder open at dirfd.
bool remove_contents(int dirfd, int depth) {
  bool all = true;
  for (const std::string& name : list_names(dirfd)) all = remove_at(dirfd, name, depth) && all;
  return all;
}

// Removes one entry of the folder open at dirfd. A symbolic link is unlinked
// itself; a folder is opened with O_NOFOLLOW, so a link swapped in for it
// cannot lead the deletion elsewhere.
bool remove_at(int dirfd, const std::string& name, int depth) {
  struct stat st {};
  if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlinkat(dirfd, name.c_str(), 0) == 0 || errno == ENOENT;
  if (depth >= kMaxDepth) return false;
  const int sub = openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return false;
  const bool emptied = remove_contents(sub, depth + 1);
  close(sub);
  return unlinkat(dirfd, name.c_str(), AT_REMOVEDIR) == 0 && emptied;
}

}  // namespace

bool remove_tree_no_follow(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  const int dirfd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return errno == ENOENT;
  const bool removed = remove_at(dirfd, name, 0);
  close(dirfd);
  return removed;
}

void remove_entries_except(const std::filesystem::path& folder, const std::string& keep) {
  const int dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirfd < 0) return;
  for (const std::string& name : list_names(dirfd)) {
    if (name != keep) remove_at(dirfd, name, 0);
  }
  close(dirfd);
}

}  // namespace orvane
