#pragma once

// A file that exists but whose content cannot be read, so copying it fails:
// on Linux a named pipe, on Windows a file held open by the test without any
// sharing. It is gone (or readable) again once released.

#include <filesystem>

namespace orvane::test {

class UncopyableFile {
 public:
  explicit UncopyableFile(const std::filesystem::path& path);
  ~UncopyableFile() { release(); }
  UncopyableFile(const UncopyableFile&) = delete;
  UncopyableFile& operator=(const UncopyableFile&) = delete;

  // Whether the file is in place and blocks copies.
  bool ok() const { return ok_; }
  // Lets copies succeed again: Linux removes the pipe, Windows closes the file
  // (which stays, with its content).
  void release();

 private:
  std::filesystem::path path_;
  [[maybe_unused]] void* handle_ = nullptr;  // the open file, on Windows
  bool ok_ = false;
};

}  // namespace orvane::test
