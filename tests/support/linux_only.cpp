#include "support/linux_only.h"

namespace orvane::test {

// Whether this system runs the Linux-only cases (support/this_system_*.cpp).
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
      return "POSIX processes, shells and signals (fork, popen with sh redirections, kill, sigwait)";
    case LinuxOnly::Fifos:
      return "named pipes in the file system (mkfifo): Windows has none";
    case LinuxOnly::XdgOpen:
      return "folders open through xdg-open, here a shell-script stand-in on PATH; Windows opens them with explorer";
    case LinuxOnly::LinuxFolders:
      return "where Linux puts the user's folders ($XDG_CONFIG_HOME, $XDG_CACHE_HOME, $HOME); Windows takes them "
             "from %APPDATA%, %LOCALAPPDATA% and %USERPROFILE%";
    case LinuxOnly::CaseSensitiveNames:
      return "file names that differ only in case: Windows' file systems take them as one name";
    case LinuxOnly::ThreadNames:
      return "thread names as the system lists them (/proc/self/task/*/comm)";
    case LinuxOnly::WineLoopbackSender:
      return "the sender of a datagram from 127.0.0.2 as the system reports it: wine says 127.0.0.1";
  }
  return "Linux only";
}

}  // namespace

std::string linux_only_skip(LinuxOnly kind) { return kRunsLinuxOnlyCases ? std::string() : reason(kind); }

}  // namespace orvane::test
