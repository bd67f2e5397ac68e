#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test {

// A fresh folder under the system's temp folder, removed with everything in it
// when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Whole file as bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& p);
// Writes the bytes, creating parent folders; fails the test on error.
void write_file(const std::filesystem::path& p, std::string_view bytes);
// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);
// The names of what a folder holds, sorted; empty when it cannot be listed.
std::vector<std::filesystem::path> names_in(const std::filesystem::path& folder);

}  // namespace orvane::test
