/*
 * On Linux, maps a file read-only and privately when fstat gives a usable size, and otherwise
 * reads it whole into a vector. Fd closes the descriptor on every return; a mapping stays valid
 * after that.
 */
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/mapped_file.h"

namespace orvane {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads from the current position to the end; false on a read error.
bool read_all(int fd, std::size_t size_hint, std::vector<unsigned char>& out) {
  out.clear();
  out.reserve(size_hint);
  unsigned char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      // A read cut short by a signal is retried rather than reported as a failure.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.insert(out.end(), chunk, chunk + n);
  }
}

}  // namespace

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path) {
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;

  MappedFile file;
  struct stat st {};
  // A size beyond SIZE_MAX, possible where size_t is 32 bits, skips the mapping; an empty file
  // skips it too and ends as none after reading.
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) <= SIZE_MAX) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (map != MAP_FAILED) {
      file.map_ = static_cast<const unsigned char*>(map);
      file.map_size_ = size;
      file.mapped_ = true;
      return file;
    }
  }

  // No size, or no mapping (a pseudo-file, a file system without mmap): read.
  const std::size_t hint = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  // mmap leaves the file offset at 0, so the read starts at the beginning.
  if (!read_all(fd.get(), hint, file.copy_) || file.copy_.empty()) return std::nullopt;
  return file;
}

void MappedFile::unmap() {
  if (mapped_) ::munmap(const_cast<unsigned char*>(map_), map_size_);
  map_ = nullptr;
  map_size_ = 0;
  mapped_ = false;
}

void MappedFile::release_pages() const {
  if (!mapped_) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(map_);
  // A private read-only file mapping: dropped pages come back from the file.
  ::madvise(reinterpret_cast<void*>(start & ~(page - 1)), map_size_ + (start & (page - 1)), MADV_DONTNEED);
}

// malloc_trim(0) gives free heap memory back to the system, keeping no padding at the heap's top.
void return_free_memory() { malloc_trim(0); }

}  // namespace orvane
