#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace orvane {

namespace {

Status<std::string> write_all_and_sync(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(system_error_text(errno));
  return ok();
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems refuse fsync on a folder; the rename itself has happened.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<std::filesystem::path, int> write_target(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  // As many links as the system itself follows before it gives up.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      // Nothing there yet: a new file, or the missing end of a link.
      if (errno == ENOENT) return p;
      return fail(errno);
    }
    if (!S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    const std::filesystem::path link = std::filesystem::read_symlink(p, ec);
    if (ec) return fail(ec.value());
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  return fail(ELOOP);
}

Status<FileWriteError> replace_file_durably(const std::filesystem::path& target, std::string_view bytes,
                                            std::string_view temp_extension) {
  Result<std::filesystem::path, int> resolved = write_target(target);
  if (!resolved) return fail(FileWriteError::system(system_error_text(resolved.error())));
  const std::filesystem::path& file = *resolved;

  struct stat old {};
  const bool replacing = ::stat(file.c_str(), &old) == 0;
  if (replacing) {
    if (S_ISDIR(old.st_mode)) return fail(FileWriteError::system(system_error_text(EISDIR)));
    // A file marked read-only for everyone stays as it is, also for an
    // administrator, as the read-only attribute does elsewhere.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail(FileWriteError::read_only());
    if (::access(file.c_str(), W_OK) != 0) return fail(FileWriteError::system(system_error_text(errno)));
  }

  const std::filesystem::path temp_file = temporary_sibling(file, temp_extension);
  // The name is this call's own; a file there was left by a process of the
  // same id that has ended. Creating it afresh never writes through whatever
  // might stand at the name.
  (void)::unlink(temp_file.c_str());
  const int fd = ::open(temp_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        replacing ? 0600 : 0666);
  if (fd < 0) return fail(FileWriteError::system(system_error_text(errno)));
  // From here on a failure takes the temporary file away again.
  const auto discard = [&](std::string text) -> Status<FileWriteError> {
    (void)::unlink(temp_file.c_str());
    return fail(FileWriteError::system(std::move(text)));
  };
  if (replacing) {
    // The new file takes the old one's permissions and, where allowed, its
    // owner.
    (void)::fchown(fd, old.st_uid, old.st_gid);
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
      const int err = errno;
      ::close(fd);
      return discard(system_error_text(err));
    }
  }
  auto written = write_all_and_sync(fd, bytes);
  if (::close(fd) != 0 && written.ok()) written = fail(system_error_text(errno));
  if (!written.ok()) return discard(std::move(written).error());
  if (::rename(temp_file.c_str(), file.c_str()) != 0) return discard(system_error_text(errno));
  sync_folder(file.parent_path());
  return ok();
}

Status<std::string> create_private_file(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(system_error_text(errno));
  auto written = write_all_and_sync(fd, bytes);
  if (::close(fd) != 0 && written.ok()) written = fail(system_error_text(errno));
  if (!written.ok()) (void)::unlink(path.c_str());
  return written;
}

void use_binary_standard_streams() {}

Result<std::filesystem::file_time_type, int> modified_time(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(errno);
  const auto since_1970 = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(since_1970));
}

std::string system_error_text(int err) { return std::generic_category().message(err); }

std::string error_code_text(const std::error_code& ec) {
  // Both categories hold errno values here. check-sources: allow comparing categories
  if (ec.category() == std::generic_category() || ec.category() == std::system_category()) {
    return system_error_text(ec.value());
  }
  return ec.message();  // check-sources: allow the one place an error code words itself
}

std::uint64_t this_process_id() { return static_cast<std::uint64_t>(::getpid()); }

}  // namespace orvane
