/*
 * Turns a LinuxOnly kind into the reason its cases are skipped, or into an empty string where they
 * run. The flag comes from whichever platform file is linked in, so the choice is fixed when the
 * program is built. Each reason stays in one switch here.
 */
#include "support/linux_only.h"

namespace orvane::test {

// Whether this system runs the Linux-only cases (support/this_system_*.cpp).
extern const bool kRunsLinuxOnlyCases;

namespace {

// Each kind has its own text; ORVANE_LINUX_ONLY puts it after "Linux only: " in the skip message.
const char* reason(LinuxOnly kind) {
  switch (kind) {
    case LinuxOnly::Symlinks:
      return "symbolic links and junctions: wine makes neither (CreateSymbolicLinkW makes nothing, a junction's "
             "reparse point is refused) and MinGW's std::filesystem has no links, so a link cannot be set up";
    case LinuxOnly::TlsTrust:
      return "certificate trust: wine's TLS accepts an unknown certificate and a wrong host name that Windows "
             "refuses, so trust is checked on Linux";
    case LinuxOnly::PosixModes:
      return "POSIX permission bits and owners: Windows guards files with access lists, which wine does not "
             "enforce (the read-only attribute is tested on both systems)";
    case LinuxOnly::XdgOpen:
      return "the file manager replaced by a stand-in on PATH: Windows starts explorer.exe of the Windows folder "
             "by its full path, which no test can replace (platform/open_folder_test_windows.cpp gives a stand-in "
             "by name instead)";
    case LinuxOnly::LinuxFolders:
      return "the Linux fallbacks of the user's folders ($HOME/.config, $HOME/.cache when $XDG_CONFIG_HOME, "
             "$XDG_CACHE_HOME give none): Windows takes %APPDATA% and %LOCALAPPDATA% alone, whose cases run on "
             "both systems";
    case LinuxOnly::CaseSensitiveNames:
      return "file names that differ only in case: Windows' file systems, and wine's, take them as one name";
    case LinuxOnly::FifosInFolders:
      return "a FIFO standing in a folder among files: Windows keeps its pipes in the pipe space (\\\\.\\pipe\\) "
             "only, so no pipe can stand where a project, backup or WAV file is looked for (support/test_pipe.h "
             "hands a pipe's own name over instead)";
    case LinuxOnly::WineLoopbackSender:
      return "the sender of a datagram from 127.0.0.2 as the system reports it: wine says 127.0.0.1";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "Linux only";
}

}  // namespace

// Where the flag is true every kind gives an empty string and the case runs; elsewhere the reason
// is never empty, so the macro skips.
std::string linux_only_skip(LinuxOnly kind) { return kRunsLinuxOnlyCases ? std::string() : reason(kind); }

}  // namespace orvane::test
