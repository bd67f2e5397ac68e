/*
 * Classifies a path by lstat, so a link is reported as itself; ENOTDIR, a component that is no
 * folder, also counts as Missing.
 */
#include "platform/entry_kind.h"

#include <sys/stat.h>

#include <cerrno>

namespace orvane {

Result<EntryKind, int> entry_kind(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return EntryKind::Missing;
    return fail(errno);
  }
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  return EntryKind::Other;
}

}  // namespace orvane
