/*
 * Implements the File handle and the open, create, remove, local-time and thread-naming helpers on
 * POSIX systems. The handle is a file descriptor kept as an integer. Each opening function returns
 * a File that owns the descriptor. Its info, read and write methods act on that descriptor, close
 * releases it once, and into_write_stream hands it over to a C stdio stream. Reads and writes
 * interrupted by a signal (EINTR) are retried, and most failures carry the errno value of the call
 * that failed.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvane {

namespace {

// The stored handle is the descriptor itself, narrowed back to int.
int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

Result<File::Info, int> File::info() const {
  struct stat st {};
  if (::fstat(fd_of(handle_), &st) != 0) return fail(errno);
  Info out;
  // Only a regular file gets a size. A folder gets Kind::Folder, and anything else (a pipe, device
  // or socket) keeps what a default-constructed Info holds.
  if (S_ISREG(st.st_mode)) {
    out.kind = Kind::Regular;
    out.size = static_cast<std::uint64_t>(st.st_size);
  } else if (S_ISDIR(st.st_mode)) {
    out.kind = Kind::Folder;
  }
  return out;
}

// Loops because pread may return fewer bytes than asked, and it never moves the descriptor's
// position. A result below n means the file ended: 100 bytes asked at offset 950 of a 1000-byte
// file gives 50.
Result<std::size_t, int> File::read_at(std::uint64_t offset, void* out, std::size_t n) {
  auto* bytes = static_cast<unsigned char*>(out);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_of(handle_), bytes + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

// One read that may return fewer than n bytes, with 0 meaning end of input. Only EINTR is retried,
// so a caller loops until it gets 0.
Result<std::size_t, int> File::read_some(void* out, std::size_t n) {
  for (;;) {
    const ssize_t r = ::read(fd_of(handle_), out, n);
    if (r >= 0) return static_cast<std::size_t>(r);
    if (errno != EINTR) return fail(errno);
  }
}

Status<int> File::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_of(handle_), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    // A partial write drops only what was written, and the rest goes out in the next round.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return ok();
}

Status<int> File::close() {
  if (handle_ == kNone) return ok();
  // The handle is cleared before ::close runs, so a second close() does nothing even when this one
  // fails. EINTR counts as closed because the descriptor is not closed again.
  const int rc = ::close(fd_of(std::exchange(handle_, kNone)));
  if (rc != 0 && errno != EINTR) return fail(errno);
  return ok();
}

// Only a hint to the kernel, so its result is ignored.
void File::expect_sequential_reads() { (void)::posix_fadvise(fd_of(handle_), 0, 0, POSIX_FADV_SEQUENTIAL); }

Result<std::FILE*, int> File::into_write_stream(File file) {
  // fdopen wraps this same descriptor. If it fails, the descriptor stays with file.
  std::FILE* stream = ::fdopen(fd_of(file.handle_), "wb");
  if (!stream) return fail(errno);
  file.handle_ = kNone;  // the stream owns it now
  return stream;
}

Result<File, int> open_for_reading(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor out of any program started with exec.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  return File(fd);
}

Result<File, RegularFileError> open_regular_file(const std::filesystem::path& path) {
  using Kind = RegularFileError::Kind;
  const auto refused = [](const struct stat& st) {
    // A folder is reported as the system error EISDIR. Every other non-regular kind becomes
    // NotRegular, with no errno.
    if (S_ISDIR(st.st_mode)) return RegularFileError{Kind::System, EISDIR};
    return RegularFileError{Kind::NotRegular};
  };
  // A device is not even opened (opening one may act on it); the check after
  // the open covers a file swapped in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(RegularFileError{Kind::System, errno});
  if (!S_ISREG(st.st_mode)) return fail(refused(st));
  // Without blocking: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(RegularFileError{Kind::System, errno});
  File file(fd);
  // Checks the file actually opened, which may not be the one stat saw.
  if (::fstat(fd, &st) != 0) return fail(RegularFileError{Kind::System, errno});
  if (!S_ISREG(st.st_mode)) return fail(refused(st));
  // Reads of the file wait for their data as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  // When F_GETFL fails, errno still holds its error.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(RegularFileError{Kind::System, errno});
  return file;
}

Result<File, int> create_new_file(const std::filesystem::path& path) {
  // O_EXCL makes the open fail with EEXIST when anything, a link included, is already at the path.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno);
  return File(fd);
}

Result<File, int> create_or_empty_file(const std::filesystem::path& path) {
  // O_TRUNC empties a file that is already there.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno);
  return File(fd);
}

// Returns 0 on success, else the errno value.
int remove_file(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

bool local_time(std::time_t t, std::tm& out) {
  if (::localtime_r(&t, &out)) return true;
  // On failure the fields are zeroed, so a caller never reads stale values.
  std::memset(&out, 0, sizeof out);
  return false;
}

void name_this_thread(const char* name) {
  // The system keeps 15 bytes and refuses a longer name whole.
  char kept[16] = {};
  // strncpy copies at most 15 bytes, and the last byte stays zero from the initializer. A 20-byte
  // name is therefore set as its first 15 bytes.
  std::strncpy(kept, name, sizeof kept - 1);
  (void)::pthread_setname_np(::pthread_self(), kept);
}

// OPENSSL_INIT_NO_ATEXIT keeps OpenSSL from registering its own cleanup to run at process exit.
void prepare_tls_library() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

}  // namespace orvane
