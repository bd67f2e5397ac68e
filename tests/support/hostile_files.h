#pragma once

// Files where a show, settings, cue-list or WAV file is expected that no
// reader may wait on, read without end or take whole into memory.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvane::test {

enum class HostileKind {
  Fifo,    // a named pipe nobody writes to (Linux only)
  Folder,  // a folder
  Device,  // a device of the system: /dev/zero, on Windows NUL
  Huge,    // a sparse file of the size asked for
};

struct HostileFile {
  HostileKind kind;
  const char* what;  // for traces
  std::filesystem::path path;
};

// Makes them in `dir`, each named `name` after a prefix of its kind (the
// device is the system's own); the FIFO only where the system has them.
// `huge_bytes`: the huge file's size (sparse: no disk space is taken).
std::vector<HostileFile> make_hostile_files(const std::filesystem::path& dir, const std::string& name,
                                            std::uint64_t huge_bytes);

// Runs `body` on a thread of its own and tells whether it returned within
// `limit`. A body stuck on one of the FIFOs of `files` is set free (a
// writer comes and goes) before this returns false, so the test can end.
bool returns_within(const std::function<void()>& body, const std::vector<HostileFile>& files,
                    std::chrono::milliseconds limit);

}  // namespace orvane::test
