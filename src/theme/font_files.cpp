#include "theme/font_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "util/utf8.h"

namespace orvane {
namespace {

// A loaded file: the entry, and the bytes themselves when the file had to be
// read rather than mapped.
struct LoadedFile {
  FontEntry entry;
  std::vector<unsigned char> copy;
};

// Every file loaded so far, by path. The fonts are rebuilt on each language
// change; without this every rebuild would map the same files again. Never
// freed: the bytes must outlive every font built from them.
struct FileCache {
  std::mutex mutex;
  std::map<std::string, LoadedFile> files;
};

FileCache& file_cache() {
  static auto* cache = new FileCache;
  return *cache;
}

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
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.insert(out.end(), chunk, chunk + n);
  }
}

std::optional<LoadedFile> open_font_file(const std::filesystem::path& path) {
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;

  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0 &&
      static_cast<std::uint64_t>(st.st_size) <= SIZE_MAX) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (map != MAP_FAILED) {
      LoadedFile file;
      file.entry.data = static_cast<const unsigned char*>(map);
      file.entry.size = size;
      return file;
    }
  }

  // No size, or no mapping (a pseudo-file, a file system without mmap): read.
  LoadedFile file;
  const std::size_t hint = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  if (!read_all(fd.get(), hint, file.copy) || file.copy.empty()) return std::nullopt;
  return file;
}

// Big-endian reads; the caller has checked the bounds.
std::uint32_t u16_at(std::span<const unsigned char> b, std::uint64_t pos) {
  return (std::uint32_t{b[pos]} << 8) | b[pos + 1];
}

std::uint32_t u32_at(std::span<const unsigned char> b, std::uint64_t pos) {
  return (u16_at(b, pos) << 16) | u16_at(b, pos + 2);
}

void utf16be_to_text(std::span<const unsigned char> bytes, std::string& text) {
  const std::size_t units = bytes.size() / 2;  // an odd last byte is ignored
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = u16_at(bytes, 2 * i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < units) {
        const char32_t low = u16_at(bytes, 2 * (i + 1));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          append_utf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          ++i;
        }
      }
      continue;  // a high surrogate without its low half is left out
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;  // a stray low surrogate
    append_utf8(text, unit);
  }
}

enum class Match { no, yes, malformed };

// Looks through the full names of the face whose table directory starts at
// `dir`.
Match face_matches(std::span<const unsigned char> b, std::uint64_t dir, std::string_view name_part) {
  // All positions are sums of at most a few 32-bit values: no 64-bit overflow.
  const std::uint64_t size = b.size();
  const auto fits = [size](std::uint64_t pos, std::uint64_t len) { return pos <= size && len <= size - pos; };

  if (!fits(dir, 12)) return Match::malformed;
  const std::uint64_t tables = u16_at(b, dir + 4);
  if (!fits(dir + 12, tables * 16)) return Match::malformed;

  for (std::uint64_t t = 0; t < tables; ++t) {
    const std::uint64_t record = dir + 12 + t * 16;
    if (std::memcmp(&b[record], "name", 4) != 0) continue;
    const std::uint64_t table = u32_at(b, record + 8);
    if (!fits(table, 6)) return Match::malformed;
    const std::uint64_t names = u16_at(b, table + 2);
    const std::uint64_t storage = table + u16_at(b, table + 4);
    if (!fits(table + 6, names * 12)) return Match::malformed;

    for (std::uint64_t n = 0; n < names; ++n) {
      const std::uint64_t name = table + 6 + n * 12;
      if (u16_at(b, name + 6) != 4) continue;  // only the full font name
      const std::uint32_t platform = u16_at(b, name);
      const std::uint64_t length = u16_at(b, name + 8);
      const std::uint64_t start = storage + u16_at(b, name + 10);
      if (!fits(start, length)) return Match::malformed;
      const auto bytes = b.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));

      std::string text;
      if (platform == 0 || platform == 3) {
        utf16be_to_text(bytes, text);
      } else {
        latin1_to_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), text);
      }
      if (text.find(name_part) != std::string::npos) return Match::yes;
    }
  }
  return Match::no;
}

}  // namespace

std::optional<int> find_ttc_face(std::span<const unsigned char> bytes, std::string_view name_part) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "ttcf", 4) != 0) return 0;
  if (bytes.size() < 12) return std::nullopt;
  const std::uint64_t faces = u32_at(bytes, 8);
  // The offsets of all faces must fit after the 12-byte header. A count past
  // INT_MAX (only possible in a file of over 8 GB) could not be returned.
  if (faces == 0 || faces > (bytes.size() - 12) / 4 || faces > INT_MAX) return std::nullopt;

  for (std::uint64_t face = 0; face < faces; ++face) {
    switch (face_matches(bytes, u32_at(bytes, 12 + 4 * face), name_part)) {
      case Match::yes:
        return static_cast<int>(face);
      case Match::malformed:
        return std::nullopt;
      case Match::no:
        break;
    }
  }
  return std::nullopt;
}

std::optional<FontEntry> load_font_file(const std::filesystem::path& path) {
  FileCache& cache = file_cache();
  const std::lock_guard lock(cache.mutex);
  if (const auto it = cache.files.find(path.native()); it != cache.files.end()) return it->second.entry;

  std::optional<LoadedFile> file = open_font_file(path);
  if (!file) return std::nullopt;
  LoadedFile& kept = cache.files.emplace(path.native(), std::move(*file)).first->second;
  if (!kept.copy.empty()) {
    // Point at the copy only now that it has reached its final place.
    kept.entry.data = kept.copy.data();
    kept.entry.size = kept.copy.size();
  }
  return kept.entry;
}

void release_font_pages() {
  FileCache& cache = file_cache();
  const std::lock_guard lock(cache.mutex);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  for (const auto& [path, file] : cache.files) {
    if (!file.copy.empty()) continue;  // read, not mapped
    const auto start = reinterpret_cast<std::uintptr_t>(file.entry.data);
    // A private read-only file mapping: dropped pages come back from the file.
    ::madvise(reinterpret_cast<void*>(start & ~(page - 1)), file.entry.size + (start & (page - 1)), MADV_DONTNEED);
  }
}

std::optional<FontEntry> load_ttc_face(const std::filesystem::path& path, std::string_view name_part) {
  std::optional<FontEntry> entry = load_font_file(path);
  if (!entry) return std::nullopt;
  const std::optional<int> face = find_ttc_face({entry->data, entry->size}, name_part);
  if (!face) return std::nullopt;
  entry->face = *face;
  return entry;
}

}  // namespace orvane
