/*
 * Decides whether the running program is an installed copy and, if it is, starts the downloaded
 * installer over its folder. launch_installer finds the executable, and launch_installer_for makes
 * the checks and starts the installer.
 */
#include "updater/installer.h"

#include <system_error>

#include "platform/command_line.h"
#include "platform/executable.h"

namespace orvane {

namespace fs = std::filesystem;

std::string installer_command_line(std::string_view installer, std::string_view folder) {
  // The program name is read up to its closing quote, without escapes.
  std::string line = "\"" + std::string(installer) + "\"";
  // The two switches go through quote_windows_argument, while the folder follows "/D=" unquoted,
  // the way the installer reads it.
  for (const std::string_view arg : {std::string_view("/S"), std::string_view("/UPDATE")}) {
    line += ' ';
    line += quote_windows_argument(arg);
  }
  line += " /D=";
  line += folder;
  return line;
}

InstallResult launch_installer_for(const fs::path& executable, const fs::path& installer) {
  const fs::path folder = executable.parent_path();
  if (folder.empty()) return InstallError{InstallError::Kind::NotInstalledApp, {}};
  // Present when its metadata can be read.
  std::error_code ec;
  // Any error while reading the status, not only a missing file, counts as a portable copy.
  const fs::file_status uninstaller = fs::status(folder / kUninstallerName, ec);
  if (ec || !fs::exists(uninstaller)) return InstallError{InstallError::Kind::PortableCopy, {}};
  Status<std::string> started = start_installer(installer, folder);
  if (!started) return InstallError{InstallError::Kind::InstallFailed, std::move(started).error()};
  return InstallStarted{};
}

InstallResult launch_installer(const fs::path& installer) {
  Result<fs::path> executable = running_executable();
  // The error text from running_executable is passed on as InstallFailed.
  if (!executable) return InstallError{InstallError::Kind::InstallFailed, std::move(executable).error()};
  return launch_installer_for(*executable, installer);
}

}  // namespace orvane
