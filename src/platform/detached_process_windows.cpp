/*
 * Joins the quoted program and arguments into one command line and starts it with CreateProcessW,
 * detached and in a new process group, then closes the returned handles at once because nothing
 * waits on the process.
 */
#include "platform/detached_process_windows.h"

#include <windows.h>

#include "platform/detached_process.h"
#include "platform/files.h"
#include "platform/command_line.h"
#include "platform/paths_windows.h"

namespace orvane {

Status<std::string> start_detached_command_line(const std::wstring& program, std::wstring command_line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No handle of this program is passed on: the started program must not
  // keep its files or sockets open.
  const DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
  // CreateProcessW may write into the command line, hence the copy taken by value; a null
  // application name makes the system search for the first token.
  if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      flags, nullptr, nullptr, &startup, &process)) {
    return fail(windows_error_text(GetLastError()));
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ok();
}

Status<std::string> start_detached(const std::string& program, const std::vector<std::string>& args,
                                   bool search_path) {
  std::string line = quote_windows_argument(program);
  for (const std::string& arg : args) {
    line += ' ';
    line += quote_windows_argument(arg);
  }
  return start_detached_command_line(search_path ? std::wstring() : wide_text(program), wide_text(line));
}

}  // namespace orvane
