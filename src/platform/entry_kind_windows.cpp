#include "platform/entry_kind.h"

#include <windows.h>

#include "platform/files.h"

namespace orvane {

namespace {

// Whether the reparse point at `path` stands for another name. Its tag comes
// from the folder listing, which reads the entry itself; a handle opened on
// the reparse point would do too on Windows, but wine reports neither the
// attribute nor a tag there. A reparse point whose tag cannot be read, or
// that reports none (wine's Unix links to folders), is taken for a link:
// following one that is a link could lead anywhere, a loop included.
bool stands_for_another_name(const std::filesystem::path& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  ::FindClose(search);
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  const DWORD tag = found.dwReserved0;
  return tag == 0 || IsReparseTagNameSurrogate(tag);
}

}  // namespace

Result<EntryKind, int> entry_kind(const std::filesystem::path& path) {
  // The attributes of the entry itself: a link is not followed here.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return EntryKind::Missing;
    return fail(errno_of_windows_error(code));
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && stands_for_another_name(path)) return EntryKind::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
  return EntryKind::File;
}

}  // namespace orvane
