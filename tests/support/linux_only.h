#pragma once

// Test cases that mean something on Linux only, in files that build on every
// system. Each kind names its reason here, in one place; a case of that kind
// starts with ORVANE_LINUX_ONLY(Kind) and elsewhere is skipped with the
// reason. Whole files that are Linux only are listed in tests/linux_only.cmake.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace orvane::test {

enum class LinuxOnly {
  Symlinks,
  InvalidUtf8Names,
  TlsTrust,
  PosixModes,
  PosixProcesses,
  Fifos,
  XdgOpen,
  LinuxFolders,
  CaseSensitiveNames,
  ThreadNames,
  WineLoopbackSender,
};

// Why a case of this kind does not run here; empty where it runs.
std::string linux_only_skip(LinuxOnly kind);

// Helpers for such cases; elsewhere they fail.
// A named pipe at `path` (mkfifo, mode 0600).
bool make_fifo(const std::filesystem::path& path);
// Whether this process runs as the administrator (uid 0), who writes any
// file whatever its permission bits.
bool running_as_root();
// Runs `body` in a forked child and returns its exit status (100 when it did
// not exit normally).
int in_child(const std::function<int()>& body);
// The same in a child whose files cannot grow past `bytes`: a write beyond
// fails with EFBIG ("File too large"), as one on a full disk fails.
int in_child_with_file_size_limit(std::uint64_t bytes, const std::function<int()>& body);

}  // namespace orvane::test

#define ORVANE_LINUX_ONLY(kind)                                                                          \
  if (const std::string orvane_why = ::orvane::test::linux_only_skip(::orvane::test::LinuxOnly::kind); \
      !orvane_why.empty())                                                                               \
  GTEST_SKIP() << "Linux only: " << orvane_why
