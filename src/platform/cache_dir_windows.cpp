#include "platform/cache_dir.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/utf8_path.h"

namespace orvane {

namespace {

// Deeper trees are left partly in place rather than holding ever more
// folders open.
constexpr int kMaxDepth = 64;

// An entry opened by its own name: a link or other reparse point is opened
// itself, never what it leads to. Others may read and write it meanwhile but
// not rename or delete it, so nothing can be swapped in for an open folder
// while its contents go.
class Entry {
 public:
  explicit Entry(const std::filesystem::path& path,
                 DWORD access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES)
      : h_(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)) {}
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry() {
    if (open()) ::CloseHandle(h_);
  }

  bool open() const { return h_ != INVALID_HANDLE_VALUE; }

  // The entry's attributes, or INVALID_FILE_ATTRIBUTES.
  DWORD attributes() const {
    FILE_BASIC_INFO info{};
    if (!::GetFileInformationByHandleEx(h_, FileBasicInfo, &info, sizeof info)) return INVALID_FILE_ATTRIBUTES;
    return info.FileAttributes;
  }

  // Marks the entry to go when it is closed; a read-only file loses that mark
  // first, as deleting ignores it elsewhere. A folder must be empty by then.
  bool mark_deleted() {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (::SetFileInformationByHandle(h_, FileDispositionInfo, &disposition, sizeof disposition)) return true;
    if (::GetLastError() != ERROR_ACCESS_DENIED) return false;
    const DWORD was = attributes();
    if (was == INVALID_FILE_ATTRIBUTES || (was & FILE_ATTRIBUTE_READONLY) == 0) return false;
    FILE_BASIC_INFO info{};
    info.FileAttributes = was & ~FILE_ATTRIBUTE_READONLY;
    if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(h_, FileBasicInfo, &info, sizeof info)) return false;
    return ::SetFileInformationByHandle(h_, FileDispositionInfo, &disposition, sizeof disposition) != 0;
  }

 private:
  HANDLE h_;
};

// The names in a folder, "." and ".." left out.
std::vector<std::wstring> list_names(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    names.emplace_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

bool remove_entry(const std::filesystem::path& path, int depth);

// Empties a folder that is held open.
bool remove_contents(const std::filesystem::path& folder, int depth) {
  bool all = true;
  for (const std::wstring& name : list_names(folder)) all = remove_entry(folder / name, depth) && all;
  return all;
}

// Removes one entry. A link or other reparse point goes itself (also one
// that stands for a folder); a folder is emptied while it is held open, so a
// link swapped in for it cannot lead the deletion elsewhere.
bool remove_entry(const std::filesystem::path& path, int depth) {
  Entry entry(path);
  if (!entry.open()) {
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
  }
  const DWORD attributes = entry.attributes();
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  if (!folder) return entry.mark_deleted();
  if (depth >= kMaxDepth) return false;
  const bool emptied = remove_contents(path, depth + 1);
  return entry.mark_deleted() && emptied;
}

}  // namespace

bool remove_tree_no_follow(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  if (name.empty() || name == L"." || name == L"..") return false;
  return remove_entry(path, 0);
}

void remove_entries_except(const std::filesystem::path& folder, const std::string& keep) {
  // Held open, so that it cannot be swapped for a link meanwhile.
  Entry held(folder, FILE_READ_ATTRIBUTES);
  if (!held.open()) return;
  const DWORD attributes = held.attributes();
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return;
  }
  for (const std::wstring& name : list_names(folder)) {
    if (utf8_of(std::filesystem::path(name)) != keep) remove_entry(folder / name, 0);
  }
}

}  // namespace orvane
