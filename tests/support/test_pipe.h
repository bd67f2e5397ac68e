#pragma once

// A pipe that a test hands to the program in place of a file. On Linux it is
// a FIFO at the given place (mkfifo, mode 0600). Windows keeps pipes only in
// the system's pipe space (\\.\pipe\): there it is a named pipe named after
// the place's file name, made unique, whose writing ends the test holds; it
// can be opened a few times, as a FIFO can be opened again (a look at its
// time stamp opens it too). Nobody writes to it unless the test does.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace orvane::test {

class TestPipe {
 public:
  explicit TestPipe(const std::filesystem::path& where);
  ~TestPipe();
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;

  bool ok() const { return ok_; }
  // The name a reader opens.
  const std::filesystem::path& path() const { return path_; }
  // Waits for a reader, writes `bytes` to it and closes the writing end, so
  // that the reader reads the end after them.
  bool write_all(std::string_view bytes);

 private:
  std::filesystem::path path_;
  bool ok_ = false;
  [[maybe_unused]] std::vector<std::intptr_t> writers_;  // Windows: one handle per open it takes
};

}  // namespace orvane::test
