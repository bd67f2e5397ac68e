#include <windows.h>

#include <cstdint>

#include "platform/mapped_file.h"

namespace orvane {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

// Reads from the current position to the end; false on a read error.
bool read_all(HANDLE file, std::size_t size_hint, std::vector<unsigned char>& out) {
  out.clear();
  out.reserve(size_hint);
  unsigned char chunk[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &n, nullptr)) return false;
    if (n == 0) return true;
    out.insert(out.end(), chunk, chunk + n);
  }
}

}  // namespace

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path) {
  const Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;

  MappedFile mapped;
  LARGE_INTEGER size{};
  const bool sized = GetFileSizeEx(file.get(), &size) && size.QuadPart > 0 &&
                     static_cast<std::uint64_t>(size.QuadPart) <= SIZE_MAX;
  if (sized) {
    const Handle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (mapping.valid()) {
      // The view keeps the mapping alive after its handle is closed.
      if (void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0)) {
        mapped.map_ = static_cast<const unsigned char*>(view);
        mapped.map_size_ = static_cast<std::size_t>(size.QuadPart);
        mapped.mapped_ = true;
        return mapped;
      }
    }
  }

  const std::size_t hint = sized ? static_cast<std::size_t>(size.QuadPart) : 0;
  if (!read_all(file.get(), hint, mapped.copy_) || mapped.copy_.empty()) return std::nullopt;
  return mapped;
}

void MappedFile::unmap() {
  if (mapped_) UnmapViewOfFile(map_);
  map_ = nullptr;
  map_size_ = 0;
  mapped_ = false;
}

void MappedFile::release_pages() const {
  if (!mapped_) return;
  // Unlocking pages that are not locked takes them out of the working set;
  // the file's pages stay in the system's cache.
  VirtualUnlock(const_cast<unsigned char*>(map_), map_size_);
}

void return_free_memory() {}

}  // namespace orvane
