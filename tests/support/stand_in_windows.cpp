#include "support/stand_in.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/executable.h"
#include "platform/utf8_path.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace orvane::test {

namespace {

// Waits up to 20 s for `done`.
template <class F>
bool wait_until(F done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

StandIn::StandIn(const fs::path& path) : path_(path) {
  const auto self = running_executable();
  if (!self) return;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  ok_ = fs::copy_file(self->parent_path() / "orvane_stand_in.exe", path, fs::copy_options::overwrite_existing, ec);
}

StandIn::~StandIn() {
  if (!started()) return;
  let_go_and_wait();
  // The program's file stays in use until its process is gone.
  wait_until([&] {
    std::error_code ec;
    fs::remove(path_, ec);
    return !ec;
  });
}

fs::path StandIn::side_file(const char* extension) const {
  fs::path p = path_;
  p.replace_extension(extension);
  return p;
}

bool StandIn::started() const { return fs::exists(side_file(".record")); }

std::optional<StandInRecord> StandIn::wait_for_record() const {
  // The record's name appears before it can be read: the stand-in renames it
  // into place, and until the rename's own handle is closed an open fails
  // with a sharing violation (read_file then gives nothing). So the record is
  // taken only once it reads whole, up to its last line.
  std::string text;
  if (!wait_until([&] {
        text = read_file(side_file(".record"));
        return text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0;
      })) {
    return std::nullopt;
  }
  std::istringstream in(text);
  StandInRecord record;
  std::string line;
  std::getline(in, record.command_line);
  std::getline(in, line);
  record.working_folder = path_from_utf8(line);
  std::getline(in, line);
  const int count = std::stoi(line);
  for (int i = 0; i < count && std::getline(in, line); ++i) record.args.push_back(line);
  return record;
}

bool StandIn::finished() const { return fs::exists(side_file(".done")); }

bool StandIn::let_go_and_wait() const {
  write_file(side_file(".go"), "");
  return wait_until([&] { return finished(); });
}

}  // namespace orvane::test
