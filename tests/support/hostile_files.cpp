/*
 * Builds files that a reader must not wait on, read without end or load whole, and runs code under
 * a time limit against them. make_hostile_files puts them under the given folder, and
 * returns_within runs a body on its own thread and waits up to the limit. On a time-out it opens
 * and closes each FIFO so that a reader blocked on one sees its end and the thread can be joined.
 */
#include "support/hostile_files.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "support/linux_only.h"
#include "support/temp_dir.h"
#include "support/this_system.h"

namespace orvane::test {

namespace fs = std::filesystem;

std::vector<HostileFile> make_hostile_files(const fs::path& dir, const std::string& name, std::uint64_t huge_bytes) {
  std::vector<HostileFile> files;
  // An empty skip reason means the Linux-only cases run here, so the FIFO is made only then.
  if (linux_only_skip(LinuxOnly::FifosInFolders).empty()) {
    const fs::path fifo = dir / ("fifo-" + name);
    EXPECT_TRUE(make_fifo(fifo)) << fifo;
    files.push_back({HostileKind::Fifo, "FIFO", fifo});
  }
  const fs::path folder = dir / ("folder-" + name);
  fs::create_directories(folder);
  files.push_back({HostileKind::Folder, "folder", folder});
  // The device is the system's own path, not one under `dir`.
  files.push_back({HostileKind::Device, "device", endless_device()});
  const fs::path huge = dir / ("huge-" + name);
  // The empty file is grown to `huge_bytes` by resize_file, without any bytes being written.
  write_file(huge, "");
  fs::resize_file(huge, huge_bytes);
  files.push_back({HostileKind::Huge, "huge file", huge});
  return files;
}

bool returns_within(const std::function<void()>& body, const std::vector<HostileFile>& files,
                    std::chrono::milliseconds limit) {
  std::promise<void> done;
  std::future<void> returned = done.get_future();
  // The thread takes `body` and `done` by reference; the join below keeps both alive until it
  // ends.
  std::thread runner([&] {
    body();
    done.set_value();
  });
  const bool in_time = returned.wait_for(limit) == std::future_status::ready;
  if (!in_time) {
    for (const HostileFile& f : files) {
      // FIFOs are released only after a time-out.
      if (f.kind == HostileKind::Fifo) release_fifo(f.path);
    }
  }
  // Joined in every case, so this waits until the body returns.
  runner.join();
  return in_time;
}

}  // namespace orvane::test
