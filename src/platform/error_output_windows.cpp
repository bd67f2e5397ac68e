#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/error_output.h"
#include "platform/paths_windows.h"

namespace orvane {
namespace {

// A standard handle the process was given: a file, a pipe, a console or a
// device such as NUL.
bool usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

// Writes all `size` units through `write`, which writes some of them and
// says how many; stops when it writes none.
template <typename Unit, typename Write>
void write_all(const Unit* data, std::size_t size, Write write) {
  for (std::size_t done = 0; done < size;) {
    DWORD written = 0;
    if (!write(data + done, static_cast<DWORD>(size - done), &written) || written == 0) return;
    done += written;
  }
}

std::mutex& write_mutex() {
  static std::mutex* mutex = new std::mutex();  // never destroyed: any thread may write until the end
  return *mutex;
}

}  // namespace

void set_up_error_output() {
  // Without a standard error of its own: the console of the program that
  // started it, if any (access denied: the process is in a console already).
  if (!usable(GetStdHandle(STD_ERROR_HANDLE)) &&
      (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED)) {
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      SetStdHandle(STD_ERROR_HANDLE, console);
      // What the libraries write through the C runtime goes there too.
      static_cast<void>(std::freopen("CONOUT$", "wb", stderr));
    }
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void write_error_text(std::string_view text) {
  if (text.empty()) return;
  std::lock_guard<std::mutex> lock(write_mutex());
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (!usable(handle)) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console shows UTF-16 as it stands; bytes it would read in its own
    // code page.
    const std::wstring wide = wide_text(text);
    write_all(wide.data(), wide.size(), [handle](const wchar_t* units, DWORD count, DWORD* written) {
      return WriteConsoleW(handle, units, count, written, nullptr);
    });
  } else {
    write_all(text.data(), text.size(), [handle](const char* bytes, DWORD count, DWORD* written) {
      return WriteFile(handle, bytes, count, written, nullptr);
    });
  }
}

}  // namespace orvane
