/*
 * Scratch files for tests: a folder of its own per test, removed with its contents on destruction,
 * plus whole-file reading and writing, line splitting and sorted folder listings. Failures mostly
 * come back as empty results; only making the folder and writing a file report to gtest.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace orvane::test {

// A new folder of a random name, open to its owner only: create_directory
// reports whether it made the folder itself, so two tests never share one.
TempDir::TempDir() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  std::random_device seed;
  std::mt19937_64 random(seed());
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Up to 100 tries at eight characters from 36 letters and digits; an error code ends the loop at
  // once, while a name already taken just moves on to the next try.
  for (int attempt = 0; attempt < 100 && !ec; ++attempt) {
    std::string name = "orvane-test-";
    for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    if (std::filesystem::create_directory(base / name, ec)) {
      path_ = base / name;
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
      return;
    }
  }
  // Reached after an error or 100 taken names, with path_ still empty.
  ADD_FAILURE() << "cannot make a temp folder under " << base << ": " << ec.message();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  // A file that would not open gives nothing to copy, so the result is an empty string.
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void write_file(const std::filesystem::path& p, std::string_view bytes) {
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // ASSERT_TRUE here returns only from this void helper on failure; the calling test carries on.
  ASSERT_TRUE(out.good()) << "cannot write " << p;
}

std::vector<std::filesystem::path> names_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvane::test
