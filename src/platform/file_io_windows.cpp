/*
 * Implements the same File handle and helpers on Windows, where the stored integer is a HANDLE.
 * Every open goes through open_handle, which lets others read, write and delete the file and turns
 * Windows error codes into errno values, so callers test the same values as elsewhere. ReadFile
 * and WriteFile take a 32-bit DWORD length, so reads and writes are split into pieces of at most
 * kMaxPiece bytes. Hooks with nothing to do here, sequential-read advice and TLS library setup,
 * are empty.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/paths_windows.h"

namespace orvane {

namespace {

// The integer stored in File is the HANDLE, cast back.
HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

int last_errno() { return errno_of_windows_error(::GetLastError()); }

bool is_folder(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A path whose attributes cannot be read counts as not a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens with the sharing a program on the other systems would expect: others
// may read, write, rename and delete the file while it is open.
Result<HANDLE, int> open_handle(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  const HANDLE h = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) return h;
  // The error is saved before is_folder runs, because its own call may replace the last error.
  const DWORD error = ::GetLastError();
  // A folder cannot be opened as a file: say so as the other systems do.
  if (error == ERROR_ACCESS_DENIED && is_folder(path)) return fail(EISDIR);
  return fail(errno_of_windows_error(error));
}

// The largest piece one ReadFile or WriteFile call is given.
constexpr std::size_t kMaxPiece = 1u << 30;

}  // namespace

Result<File::Info, int> File::info() const {
  const HANDLE h = handle_of(handle_);
  ::SetLastError(ERROR_SUCCESS);
  // GetFileType returns FILE_TYPE_UNKNOWN both for an unknown type and on failure. The last error,
  // cleared just before, tells the two apart.
  const DWORD type = ::GetFileType(h);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != ERROR_SUCCESS) return fail(last_errno());
  Info out;
  // Pipes, consoles and character devices return Info as default-constructed.
  if (type != FILE_TYPE_DISK) return out;
  BY_HANDLE_FILE_INFORMATION details{};
  if (!::GetFileInformationByHandle(h, &details)) return fail(last_errno());
  if (details.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    out.kind = Kind::Folder;
    return out;
  }
  out.kind = Kind::Regular;
  // The size comes in two 32-bit halves: high 1 and low 16 give 4294967312 bytes.
  out.size = (static_cast<std::uint64_t>(details.nFileSizeHigh) << 32) | details.nFileSizeLow;
  return out;
}

Result<std::size_t, int> File::read_at(std::uint64_t offset, void* out, std::size_t n) {
  auto* bytes = static_cast<unsigned char*>(out);
  std::size_t got = 0;
  while (got < n) {
    const std::uint64_t at = offset + got;
    // Each piece carries its own offset in an OVERLAPPED, so it reads at offset + got. Offset
    // 0x100000010 gives OffsetHigh 1 and Offset 0x10.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD read = 0;
    // Capping at kMaxPiece keeps the DWORD length from truncating, so a larger n takes several
    // rounds.
    if (!::ReadFile(handle_of(handle_), bytes + got, static_cast<DWORD>(std::min(n - got, kMaxPiece)), &read,
                    &where)) {
      const DWORD error = ::GetLastError();
      // A read at or past the end by offset can report ERROR_HANDLE_EOF instead of zero bytes.
      // Both cases end the loop with what was read.
      if (error == ERROR_HANDLE_EOF) break;
      return fail(errno_of_windows_error(error));
    }
    if (read == 0) break;
    got += read;
  }
  return got;
}

Result<std::size_t, int> File::read_some(void* out, std::size_t n) {
  DWORD read = 0;
  // One read only, capped like read_at's pieces.
  if (!::ReadFile(handle_of(handle_), out, static_cast<DWORD>(std::min(n, kMaxPiece)), &read, nullptr)) {
    const DWORD error = ::GetLastError();
    // The writing end of a pipe was closed: its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return std::size_t{0};
    return fail(errno_of_windows_error(error));
  }
  return static_cast<std::size_t>(read);
}

Status<int> File::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle_of(handle_), bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMaxPiece)),
                     &written, nullptr)) {
      return fail(last_errno());
    }
    // Only the bytes WriteFile reports as written are dropped. The rest is sent again.
    bytes.remove_prefix(written);
  }
  return ok();
}

Status<int> File::close() {
  if (handle_ == kNone) return ok();
  // The handle is cleared first, so a second close() does nothing.
  if (!::CloseHandle(handle_of(std::exchange(handle_, kNone)))) return fail(last_errno());
  return ok();
}

void File::expect_sequential_reads() {
  // The system reads ahead for sequential reads of its own accord.
}

Result<std::FILE*, int> File::into_write_stream(File file) {
  // The CRT descriptor takes over the HANDLE, and closing it closes the handle too. That is why
  // the failure path below closes fd and not the HANDLE.
  const int fd = ::_open_osfhandle(file.handle_, _O_WRONLY | _O_BINARY);
  // A zero errno is reported as EBADF.
  if (fd < 0) return fail(errno != 0 ? errno : EBADF);
  file.handle_ = kNone;  // the descriptor owns it now
  std::FILE* stream = ::_fdopen(fd, "wb");
  if (!stream) {
    // errno is saved before _close can change it.
    const int err = errno;
    ::_close(fd);
    return fail(err);
  }
  return stream;
}

Result<File, int> open_for_reading(const std::filesystem::path& path) {
  auto h = open_handle(path, GENERIC_READ, OPEN_EXISTING);
  if (!h) return fail(h.error());
  return File(reinterpret_cast<std::intptr_t>(*h));
}

Result<File, RegularFileError> open_regular_file(const std::filesystem::path& path) {
  using Kind = RegularFileError::Kind;
  auto h = open_handle(path, GENERIC_READ, OPEN_EXISTING);
  if (!h) return fail(RegularFileError{Kind::System, h.error()});
  File file(reinterpret_cast<std::intptr_t>(*h));
  // Pipes, consoles and devices are not files on disk.
  if (::GetFileType(*h) != FILE_TYPE_DISK) return fail(RegularFileError{Kind::NotRegular});
  BY_HANDLE_FILE_INFORMATION info{};
  // These checks run on the opened handle itself, so they describe exactly the file that was
  // opened.
  if (!::GetFileInformationByHandle(*h, &info)) return fail(RegularFileError{Kind::System, last_errno()});
  // A folder is reported as EISDIR, as open_handle does for its own refusal.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(RegularFileError{Kind::System, EISDIR});
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return fail(RegularFileError{Kind::NotRegular});
  return file;
}

Result<File, int> create_new_file(const std::filesystem::path& path) {
  // CREATE_NEW fails if anything already has the name.
  auto h = open_handle(path, GENERIC_WRITE, CREATE_NEW);
  if (!h) return fail(h.error());
  return File(reinterpret_cast<std::intptr_t>(*h));
}

Result<File, int> create_or_empty_file(const std::filesystem::path& path) {
  // CREATE_ALWAYS empties a file that is already there.
  auto h = open_handle(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (!h) return fail(h.error());
  return File(reinterpret_cast<std::intptr_t>(*h));
}

int remove_file(const std::filesystem::path& path) {
  if (::DeleteFileW(path.c_str())) return 0;
  const DWORD error = ::GetLastError();
  // DeleteFileW on a folder reports access denied, so that case is checked and given as EISDIR.
  if (error == ERROR_ACCESS_DENIED && is_folder(path)) return EISDIR;
  return errno_of_windows_error(error);
}

bool local_time(std::time_t t, std::tm& out) {
  // localtime_s takes its arguments in the reverse order of localtime_r and returns 0 on success.
  if (::localtime_s(&out, &t) == 0) return true;
  std::memset(&out, 0, sizeof out);
  return false;
}

void name_this_thread(const char* name) {
  // SetThreadDescription came with Windows 10 (1607): looked up, not linked.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // A function-local static is initialized once, even with several threads calling, so the lookup
  // runs only on the first call.
  static const auto set_description = [] {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    FARPROC proc = kernel ? ::GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    return reinterpret_cast<SetDescription>(reinterpret_cast<void*>(proc));
  }();
  // Where the function is absent, the thread simply keeps no name.
  if (!set_description) return;
  (void)set_description(::GetCurrentThread(), wide_text(name).c_str());
}

void prepare_tls_library() {
  // The system's own TLS (Schannel) keeps nothing that is freed at exit.
}

}  // namespace orvane
