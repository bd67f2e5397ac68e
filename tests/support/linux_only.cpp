#include "support/linux_only.h"

namespace orvane::test {

// Whether this system runs the Linux-only cases (support/linux_only_*.cpp).
extern const bool kRunsLinuxOnlyCases;

namespace {

const char* reason(LinuxOnly kind) {
  switch (kind) {
    case LinuxOnly::Symlinks:
      return "symbolic links: the Windows build's std::filesystem cannot make or follow them";
    case LinuxOnly::InvalidUtf8Names:
      return "file names that are not UTF-8: Windows names are UTF-16 and cannot hold such bytes";
    case LinuxOnly::TlsTrust:
      return "certificate trust: wine's TLS accepts what Windows refuses, so trust is checked on Linux";
    case LinuxOnly::PosixModes:
      return "POSIX permission bits and owners: Windows has access lists instead";
    case LinuxOnly::PosixProcesses:
      return "POSIX processes and signals (fork, kill, sigwait)";
  }
  return "Linux only";
}

}  // namespace

std::string linux_only_skip(LinuxOnly kind) { return kRunsLinuxOnlyCases ? std::string() : reason(kind); }

}  // namespace orvane::test
