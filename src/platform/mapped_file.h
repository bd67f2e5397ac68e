#pragma once

// Whole files read-only in memory: mapped where the system can, read into
// memory where it cannot. And memory handed back to the system.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace orvane {

class MappedFile {
 public:
  // The whole file mapped read-only; when its size cannot be read, does not
  // fit this process's address range, or the mapping fails, the file read
  // into memory instead. None when the file cannot be opened or read, or is
  // empty.
  static std::optional<MappedFile> open(const std::filesystem::path& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Valid while the object lives; moving it keeps the bytes where they are.
  const unsigned char* data() const { return mapped_ ? map_ : copy_.data(); }
  std::size_t size() const { return mapped_ ? map_size_ : copy_.size(); }
  bool mapped() const { return mapped_; }

  // Lets the system drop the mapped pages from this process's memory; they
  // are read from the file again when next touched. A copy read into memory
  // is left as it is.
  void release_pages() const;

 private:
  MappedFile() = default;
  void unmap();

  const unsigned char* map_ = nullptr;
  std::size_t map_size_ = 0;
  bool mapped_ = false;
  std::vector<unsigned char> copy_;
};

// Hands the allocator's free memory back to the system where it keeps it
// (Linux); does nothing where the system's heap does that by itself
// (Windows).
void return_free_memory();

}  // namespace orvane
