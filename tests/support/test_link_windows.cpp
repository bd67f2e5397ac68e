#include "support/test_link.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>

#include "platform/files.h"
#include "support/peers.h"

namespace orvane::test {

namespace {

// Whether something that the system shows as a reparse point is at `path`.
bool reparse_point_at(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The layout of a mount point's reparse data (the system's headers for
// programs do not carry it).
struct MountPointData {
  DWORD tag;
  WORD data_length;
  WORD reserved;
  WORD substitute_offset;
  WORD substitute_length;
  WORD print_offset;
  WORD print_length;
  WCHAR names[2048];
};

std::string make_junction(const std::filesystem::path& link, const std::filesystem::path& target) {
  const std::wstring substitute = L"\\??\\" + target.native();
  const std::wstring& print = target.native();
  MountPointData data{};
  if ((substitute.size() + print.size() + 2) > sizeof data.names / sizeof data.names[0]) return "target too long";
  if (!::CreateDirectoryW(link.c_str(), nullptr)) return "cannot make the folder: " + windows_error_text(::GetLastError());
  data.tag = IO_REPARSE_TAG_MOUNT_POINT;
  data.substitute_offset = 0;
  data.substitute_length = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  data.print_offset = static_cast<WORD>(data.substitute_length + sizeof(WCHAR));
  data.print_length = static_cast<WORD>(print.size() * sizeof(WCHAR));
  std::memcpy(data.names, substitute.c_str(), (substitute.size() + 1) * sizeof(WCHAR));
  std::memcpy(data.names + substitute.size() + 1, print.c_str(), (print.size() + 1) * sizeof(WCHAR));
  // The four offsets and lengths, both names and their two ends.
  data.data_length = static_cast<WORD>(4 * sizeof(WORD) + data.print_offset + data.print_length + sizeof(WCHAR));
  const HANDLE folder = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  std::string why;
  if (folder == INVALID_HANDLE_VALUE) {
    why = "cannot open the folder: " + windows_error_text(::GetLastError());
  } else {
    DWORD returned = 0;
    const DWORD size = static_cast<DWORD>(offsetof(MountPointData, substitute_offset) + data.data_length);
    if (!::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data, size, nullptr, 0, &returned, nullptr)) {
      why = "the system makes no junction: " + windows_error_text(::GetLastError());
    }
    ::CloseHandle(folder);
  }
  if (why.empty() && !reparse_point_at(link)) why = "the junction does not show as a reparse point";
  if (!why.empty()) ::RemoveDirectoryW(link.c_str());
  return why;
}

}  // namespace

TestLink::TestLink(const std::filesystem::path& link, const std::filesystem::path& target, Kind kind) : link_(link) {
  if (kind == Kind::Junction) {
    why_not_ = make_junction(link, target);
    return;
  }
  std::error_code ec;
  const bool folder = std::filesystem::is_directory(target, ec);
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (folder) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  if (::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && reparse_point_at(link)) return;
  // Wine says it made the link but makes nothing: a Unix link made on the
  // Linux side is what it shows instead.
  const std::string link_there = peer_path(link);
  const std::string target_there = peer_path(target);
  if (link_there.empty() || target_there.empty() || !peers_missing().empty()) {
    why_not_ = "this system makes no symbolic link here";
    return;
  }
  PeerSession peers;
  const nlohmann::json made = peers.call({{"op", "fs.symlink"}, {"target", target_there}, {"link", link_there}});
  if (made.contains("error")) {
    why_not_ = "the Linux peers made no link: " + made["error"].get<std::string>();
    return;
  }
  by_peers_ = true;
  if (!reparse_point_at(link)) {
    remove();
    why_not_ = folder ? "wine does not show a Unix link to a folder as a reparse point"
                      : "wine shows a Unix link to a file, or to nothing, as that file or not at all";
  }
}

TestLink::~TestLink() { remove(); }

void TestLink::remove() {
  if (by_peers_) {
    PeerSession peers;
    peers.call({{"op", "fs.remove_link"}, {"link", peer_path(link_)}});
    by_peers_ = false;
    if (made()) why_not_ = "removed";
    return;
  }
  if (!made()) return;
  why_not_ = "removed";
  // A link to a folder and a junction go as folders do; neither takes what it
  // leads to along.
  if (!::RemoveDirectoryW(link_.c_str())) ::DeleteFileW(link_.c_str());
}

}  // namespace orvane::test
