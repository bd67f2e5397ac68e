#pragma once

// Handing over to a downloaded installer: it is started detached with "/S",
// "/UPDATE" and "/D=<folder of the running program>", installs silently over
// that folder once the program has quit, and reopens the program.

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "util/result.h"

namespace orvane {

// Why the installer was not started.
struct InstallError {
  enum class Kind {
    NotInstalledApp,  // the running executable has no folder
    PortableCopy,     // no "Uninstall.exe" beside the running executable
    InstallFailed,    // the executable's path is unknown, or the installer did not start
  };
  Kind kind = Kind::InstallFailed;
  std::string text;  // the system's text, for InstallFailed

  bool operator==(const InstallError&) const = default;
};

struct InstallStarted {
  bool operator==(const InstallStarted&) const = default;
};

using InstallResult = std::variant<InstallStarted, InstallError>;

// Starts the installer for the running program and returns as soon as its
// process exists; never waits for it.
InstallResult launch_installer(const std::filesystem::path& installer);

// The same for a program whose executable is at `executable`.
InstallResult launch_installer_for(const std::filesystem::path& executable, const std::filesystem::path& installer);

// The system's part of the hand-over: starts `installer` detached with "/S",
// "/UPDATE" and "/D=<folder>" (on Windows through installer_command_line,
// detached from the console in a new process group); returns once it exists.
// An error is the system's text.
Status<std::string> start_installer(const std::filesystem::path& installer, const std::filesystem::path& folder);

// The file whose presence beside the executable marks an installed copy.
inline constexpr char kUninstallerName[] = "Uninstall.exe";

// The Windows command line that starts the installer. The installer reads
// "/D=" only as the last argument, unquoted, and takes everything after it as
// the folder, spaces included, so the folder is written there exactly as it
// is; quoting it would make the installer ignore it.
std::string installer_command_line(std::string_view installer, std::string_view folder);

}  // namespace orvane
