/*
 * Starts the installer on Windows. The program goes to the system as its native wide path, while
 * the command line is built in UTF-8 by installer_command_line and then widened.
 */
#include "platform/detached_process_windows.h"
#include "platform/paths.h"
#include "platform/paths_windows.h"
#include "platform/utf8_path.h"
#include "updater/installer.h"

namespace orvane {

namespace fs = std::filesystem;

Status<std::string> start_installer(const fs::path& installer, const fs::path& folder) {
  const std::wstring& program = installer.native();
  std::wstring line = wide_text(installer_command_line(utf8_of(installer), utf8_of(folder)));
  return start_detached_command_line(program, std::move(line));
}

}  // namespace orvane
