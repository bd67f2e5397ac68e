#pragma once

// Test cases that mean something on Linux only, in files that build on every
// system. Each kind names its reason here, in one place; a case of that kind
// starts with ORVANE_LINUX_ONLY(Kind) and elsewhere is skipped with the
// reason. Whole files that are Linux only are listed in tests/linux_only.cmake.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::test {

enum class LinuxOnly {
  Symlinks,
  TlsTrust,
  PosixModes,
  XdgOpen,
  LinuxFolders,
  CaseSensitiveNames,
  FifosInFolders,
  WineLoopbackSender,
};

// Why a case of this kind does not run here; empty where it runs.
std::string linux_only_skip(LinuxOnly kind);

// Helpers for such cases; elsewhere they fail.
// A named pipe at `path` (mkfifo, mode 0600).
bool make_fifo(const std::filesystem::path& path);
// Sets free a reader waiting on the FIFO at `path`: a writer opens it
// without waiting and closes it again, so the reader sees its end.
void release_fifo(const std::filesystem::path& path);
// Whether this process runs as the administrator (uid 0), who writes any
// file whatever its permission bits.
bool running_as_root();
// Limits the size of the files this process writes to `bytes` (for a child
// process): a write beyond fails with EFBIG ("File too large"), as one on a
// full disk fails. False when the limit could not be set.
bool limit_file_size(std::uint64_t bytes);

}  // namespace orvane::test

#define ORVANE_LINUX_ONLY(kind)                                                                          \
  if (const std::string orvane_why = ::orvane::test::linux_only_skip(::orvane::test::LinuxOnly::kind); \
      !orvane_why.empty())                                                                               \
  GTEST_SKIP() << "Linux only: " << orvane_why
