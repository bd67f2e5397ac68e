// The console a program is started from, for the tests of the Windows
// program under wine (built as orvane_console_parent.exe):
//
//   orvane_console_parent.exe FOLDER PROGRAM [ARGUMENT...]
//
// It takes a console of its own, as a command prompt has, and starts PROGRAM
// with the arguments in it, as a command prompt starts a windowed program:
// no handles inherited, no standard handles given, so the program finds its
// console by itself. Then it writes FOLDER\started and, until the program
// ends, acts on the files the test puts in FOLDER, removing each once done:
//
//   ctrl-c   Ctrl+C typed in the console (sent to every process in it)
//   close    the console being closed: the system's close event, delivered
//            as the system does, by a thread started in the program at
//            kernel32's CtrlRoutine (the console itself stays)
//   end-session
//            the user logging off, as the system tells a windowed program:
//            WM_QUERYENDSESSION, then WM_ENDSESSION, to each of its top-level
//            windows, and the process ended once they have answered (wine's
//            own session end would end this console first, and with it the
//            program)
//
// When the program has ended it writes FOLDER\console.txt, the console's
// text in UTF-8 (each row without its trailing blanks, empty rows at the end
// left out), then FOLDER\status, the program's exit status, and ends with
// that status. An error of its own is written to FOLDER\error (exit 99).

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool write_whole(const std::wstring& path, const std::string& bytes) {
  const std::wstring partial = path + L".partial";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok && MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Takes the file away when it is there.
bool take(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// The top-level windows of a process.
std::vector<HWND> windows_of(DWORD process) {
  struct Search {
    DWORD process;
    std::vector<HWND> found;
  } search{process, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->process) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void end_session(const PROCESS_INFORMATION& child) {
  const std::vector<HWND> windows = windows_of(child.dwProcessId);
  DWORD_PTR answer = 0;
  for (HWND window : windows) {
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000, &answer);
  }
  for (HWND window : windows) {
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000, &answer);
  }
  TerminateProcess(child.hProcess, 0);
}

// The console's text, row by row.
std::string console_text() {
  const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) return {};
  std::string text;
  std::size_t kept = 0;
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
    row.resize(read);
    while (!row.empty() && (row.back() == L' ' || row.back() == L'\0')) row.pop_back();
    text += utf8(row) + "\n";
    if (!row.empty()) kept = text.size();
  }
  CloseHandle(out);
  text.resize(kept);
  return text;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 3) return 99;
  const std::wstring folder = std::wstring(args[1]) + L"\\";
  auto error = [&folder](const std::string& what) {
    write_whole(folder + L"error", what + " (error " + std::to_string(GetLastError()) + ")\n");
    return 99;
  };

  FreeConsole();
  if (!AllocConsole()) return error("no console");
  // Wide enough that no line of the program's wraps.
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  SetConsoleScreenBufferSize(screen, COORD{240, 300});
  CloseHandle(screen);

  std::wstring line = quoted(args[2]);
  for (int i = 3; i < count; ++i) line += L" " + quoted(args[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // none: the program finds the console itself
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    return error("cannot start the program");
  }
  CloseHandle(child.hThread);
  // Not before the program starts: it would inherit the ignoring.
  SetConsoleCtrlHandler(nullptr, TRUE);
  // Through void*: the address is only handed on.
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
  if (!write_whole(folder + L"started", "started\n")) return error("cannot write to the folder");

  while (WaitForSingleObject(child.hProcess, 20) == WAIT_TIMEOUT) {
    if (take(folder + L"ctrl-c") && !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return error("no Ctrl+C");
    if (take(folder + L"close")) {
      const HANDLE thread = routine == nullptr ? nullptr
                                               : CreateRemoteThread(child.hProcess, nullptr, 0, routine,
                                                                    reinterpret_cast<void*>(CTRL_CLOSE_EVENT), 0, nullptr);
      if (thread == nullptr) return error("no close event");
      CloseHandle(thread);
    }
    if (take(folder + L"end-session")) end_session(child);
  }
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  write_whole(folder + L"console.txt", console_text());
  write_whole(folder + L"status", std::to_string(status) + "\n");
  return static_cast<int>(status);
}
