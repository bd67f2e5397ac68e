#pragma once

// The stand-in program of the Windows tests (support/stand_in/main.cpp,
// built as orvane_stand_in.exe beside the test programs): a copy of it under
// a chosen name records how it was started and then waits for the test's
// word before it ends.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

// How the stand-in was started.
struct StandInRecord {
  std::string command_line;  // as the stand-in received it
  std::filesystem::path working_folder;
  std::vector<std::string> args;  // the command line split as the system does, without the program
};

class StandIn {
 public:
  // Copies the stand-in program to `path` (a name ending in ".exe"); ok()
  // tells whether that worked.
  explicit StandIn(const std::filesystem::path& path);
  // Lets a running copy end and waits for it.
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  bool ok() const { return ok_; }
  const std::filesystem::path& path() const { return path_; }

  // Whether it has been started: its record exists.
  bool started() const;
  // The record, once it can be read whole (waits up to 20 s); none when it
  // never came.
  std::optional<StandInRecord> wait_for_record() const;
  // Whether it has ended, which it does only after let_go().
  bool finished() const;
  // Lets it end, and waits up to 20 s until it has.
  bool let_go_and_wait() const;

 private:
  std::filesystem::path side_file(const char* extension) const;

  std::filesystem::path path_;
  bool ok_ = false;
};

}  // namespace orvane::test
