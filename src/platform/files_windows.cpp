#include "platform/files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace orvane {

std::uint64_t this_process_id() { return ::GetCurrentProcessId(); }

namespace {

int last_errno() { return errno_of_windows_error(::GetLastError()); }

// The system's text for the calling thread's last Windows error.
std::string last_error_text() { return windows_error_text(::GetLastError()); }

// Closes the handle when it goes away.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }

  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // False when closing reports an error.
  bool close() {
    if (!valid()) return true;
    const bool closed = ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

Status<std::string> write_all_and_flush(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &n, nullptr)) return fail(last_error_text());
    if (n == 0) return fail("failed to write whole buffer");
    bytes.remove_prefix(n);
  }
  if (!::FlushFileBuffers(file)) return fail(last_error_text());
  return ok();
}

// Strips the "\\?\" that the system puts before a resolved path, where the
// path reads the same without it.
std::filesystem::path without_long_prefix(const std::wstring& resolved) {
  const std::wstring_view text = resolved;
  if (text.starts_with(L"\\\\?\\UNC\\")) return std::filesystem::path(L"\\\\" + std::wstring(text.substr(8)));
  if (text.starts_with(L"\\\\?\\") && text.size() >= 6 && text[5] == L':') {
    return std::filesystem::path(std::wstring(text.substr(4)));
  }
  return std::filesystem::path(resolved);
}

// Runs `step` until it succeeds. While another program has the file open for
// a moment (another writer's rename or check, a reader, a virus scanner) the
// system refuses to open or replace it; such a refusal is tried again for up
// to half a second before it counts. False with the last error set.
template <class Step>
bool while_held_elsewhere(Step step) {
  const ULONGLONG give_up = ::GetTickCount64() + 500;
  for (;;) {
    if (step()) return true;
    const DWORD code = ::GetLastError();
    const bool held = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    if (!held || ::GetTickCount64() >= give_up) {
      ::SetLastError(code);
      return false;
    }
    ::Sleep(4);
  }
}

// Renames `temp_file` over `file` in one step. False with the last error set.
bool replace_with(const std::filesystem::path& temp_file, const std::filesystem::path& file) {
  return while_held_elsewhere([&] {
    return ::MoveFileExW(temp_file.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
}

// Whether the user may write `file`, an existing file: opened for writing
// (and closed again), nothing written. False with the last error set.
bool may_write(const std::filesystem::path& file) {
  return while_held_elsewhere([&] {
    Handle probe(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return probe.valid();  // closed again when valid; else the error stays set
  });
}

}  // namespace

Result<std::filesystem::path, int> write_target(const std::filesystem::path& path) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  {
    // The name itself, not what a link there leads to.
    Handle here(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!here.valid()) {
      const DWORD code = ::GetLastError();
      // Nothing there yet: a new file.
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return path;
      return fail(errno_of_windows_error(code));
    }
    if (!::GetFileInformationByHandleEx(here.get(), FileAttributeTagInfo, &tag, sizeof tag)) return fail(last_errno());
  }
  // Only a symbolic link is written through; other reparse points (a cloud
  // file, say) are files of their own.
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 || tag.ReparseTag != IO_REPARSE_TAG_SYMLINK) {
    return path;
  }
  // The system follows the whole chain to the file at its end.
  Handle end(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!end.valid()) {
    const DWORD code = ::GetLastError();
    // The end is missing: the link itself is replaced.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return path;
    return fail(errno_of_windows_error(code));
  }
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(end.get(), resolved.data(), static_cast<DWORD>(resolved.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return fail(last_errno());
    if (n < resolved.size()) {
      resolved.resize(n);
      break;
    }
    resolved.resize(n);
  }
  return without_long_prefix(resolved);
}

Status<FileWriteError> replace_file_durably(const std::filesystem::path& target, std::string_view bytes,
                                            std::string_view temp_extension) {
  Result<std::filesystem::path, int> resolved = write_target(target);
  if (!resolved) return fail(FileWriteError::system(system_error_text(resolved.error())));
  const std::filesystem::path& file = *resolved;

  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(FileWriteError::system(system_error_text(EISDIR)));
    // A file marked read-only stays as it is.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return fail(FileWriteError::read_only());
    // A file the user may not write is refused before anything is written.
    if (!may_write(file)) return fail(FileWriteError::system(last_error_text()));
  }

  const std::filesystem::path temp_file = temporary_sibling(file, temp_extension);
  // The name is this call's own; a file there was left by a process of the
  // same id that has ended. Creating it afresh never writes through whatever
  // might stand at the name.
  (void)::DeleteFileW(temp_file.c_str());
  Handle out(::CreateFileW(temp_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) return fail(FileWriteError::system(last_error_text()));
  auto written = write_all_and_flush(out.get(), bytes);
  if (!out.close() && written.ok()) written = fail(last_error_text());
  if (written.ok() && !replace_with(temp_file, file)) written = fail(last_error_text());
  if (written.ok()) return ok();
  // A failure takes the temporary file away again (its handle is closed by
  // now, so nothing holds it).
  (void)::DeleteFileW(temp_file.c_str());
  return fail(FileWriteError::system(std::move(written).error()));
}

Status<std::string> create_private_file(const std::filesystem::path& path, std::string_view bytes) {
  Handle out(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) return fail(last_error_text());
  auto written = write_all_and_flush(out.get(), bytes);
  if (!out.close() && written.ok()) written = fail(last_error_text());
  if (!written.ok()) (void)::DeleteFileW(path.c_str());
  return written;
}

Result<std::filesystem::file_time_type, int> modified_time(const std::filesystem::path& path) {
  // Opened for its attributes only, which follows a symbolic link as on
  // Linux; a folder needs the backup flag to be opened at all.
  Handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return fail(last_errno());
  FILETIME written{};
  if (!::GetFileTime(file.get(), nullptr, nullptr, &written)) return fail(last_errno());
  // FILETIME counts 100 ns steps from 1601-01-01, the system clock counts
  // from 1970-01-01.
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  const std::uint64_t ticks = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  const Ticks since_1970(static_cast<std::int64_t>(ticks) - 116'444'736'000'000'000);
  return std::chrono::file_clock::from_sys(
      std::chrono::sys_time<std::chrono::nanoseconds>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970)));
}

void use_binary_standard_streams() {
  std::fflush(stdout);
  (void)::_setmode(::_fileno(stdin), _O_BINARY);
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
}

}  // namespace orvane
