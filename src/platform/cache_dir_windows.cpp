#include "platform/cache_dir.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/entry_kind.h"
#include "platform/utf8_path.h"

namespace orvane {

namespace {

// A copy that went round a looping link can leave a tree a hundred levels
// deep or more, which must still go. Deeper trees are left partly in place
// rather than holding ever more folders open.
constexpr int kMaxDepth = 256;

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

// The names in a folder that the caller holds open (so that it cannot be
// swapped meanwhile), "." and ".." left out; none when it cannot be listed.
std::vector<std::wstring> list_names(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  const HANDLE listing = ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (listing == INVALID_HANDLE_VALUE) return names;
  // 8-byte aligned, as the entries are.
  std::vector<std::uint64_t> buffer(8192);
  const DWORD size = static_cast<DWORD>(buffer.size() * sizeof buffer[0]);
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (::GetFileInformationByHandleEx(listing, kind, buffer.data(), size)) {
    kind = FileIdBothDirectoryInfo;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") names.emplace_back(name);
      if (entry->NextEntryOffset == 0) break;
      bytes += entry->NextEntryOffset;
    }
  }
  ::CloseHandle(listing);
  return names;
}

// Whether an entry held open is a folder to empty: no reparse point of any
// kind by the attributes of the open entry, and no link by its name (wine
// shows its Unix links to folders there only).
bool plain_folder(const std::filesystem::path& path, DWORD held_attributes) {
  if ((held_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (held_attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return false;
  }
  const auto kind = entry_kind(path);
  return kind.ok() && *kind == EntryKind::Folder;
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
  if (!plain_folder(path, attributes)) return entry.mark_deleted();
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
  if (attributes == INVALID_FILE_ATTRIBUTES || !plain_folder(folder, attributes)) return;
  for (const std::wstring& name : list_names(folder)) {
    if (utf8_of(std::filesystem::path(name)) != keep) remove_entry(folder / name, 0);
  }
}

}  // namespace orvane
