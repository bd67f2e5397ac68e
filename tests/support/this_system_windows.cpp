// What differs on this system: see support/this_system.h and support/linux_only.h.

#include <windows.h>
#include <tlhelp32.h>

#include <chrono>
#include <system_error>

#include "platform/utf8_path.h"
#include "support/linux_only.h"
#include "support/scoped_env.h"
#include "support/this_system.h"

namespace orvane::test {

const char* const kSystemName = "windows";

// One file of each family the program takes from the system's fonts folder.
std::string missing_system_fonts() {
  // Without WINDIR the folder falls back to C:\Windows.
  const auto windir = get_env("WINDIR");
  const std::filesystem::path fonts = path_from_utf8(windir ? *windir : "C:\\Windows") / "Fonts";
  std::string missing;
  for (const char* name : {"segoeui.ttf", "msjh.ttc", "msyh.ttc", "YuGothM.ttc", "malgun.ttf"}) {
    std::error_code ec;
    // A check that errs counts as missing; full paths join with ", ", e.g.
    // "C:\Windows\Fonts\msjh.ttc, C:\Windows\Fonts\malgun.ttf".
    if (!std::filesystem::exists(fonts / name, ec)) missing += (missing.empty() ? "" : ", ") + utf8_of(fonts / name);
  }
  return missing;
}

// FILETIME counts 100 ns steps from 1601-01-01; the system clock counts from
// 1970-01-01.
void set_modified_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  // The file clock goes to the system clock first, then to 100 ns ticks since 1970.
  const auto since_1970 = std::chrono::duration_cast<Ticks>(
      std::chrono::file_clock::to_sys(time).time_since_epoch());
  // Adds the 1601-to-1970 gap in ticks: one second after 1970 becomes 116'444'736'010'000'000.
  const std::uint64_t ticks = static_cast<std::uint64_t>(since_1970.count()) + 116'444'736'000'000'000ull;
  // FILETIME holds the count as its low and high 32 bits.
  const FILETIME written{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  // Write-attribute access is all SetFileTime needs; backup semantics lets a folder open too, and
  // full sharing lets this open beside handles others hold.
  const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::filesystem::filesystem_error("cannot set the modification time", path,
                                            std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  }
  // Null creation and access times leave those two unchanged.
  const BOOL set = SetFileTime(file, nullptr, nullptr, &written);
  // Read before CloseHandle, which may overwrite the last error.
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!set) {
    throw std::filesystem::filesystem_error("cannot set the modification time", path,
                                            std::error_code(static_cast<int>(error), std::system_category()));
  }
}

std::vector<std::filesystem::path> names_without_text() {
  // A lone first half (0xD800) and a lone second half (0xDC00) of a UTF-16 pair.
  return {std::filesystem::path(std::wstring(1, static_cast<wchar_t>(0xD800))),
          std::filesystem::path(std::wstring(1, static_cast<wchar_t>(0xDC00)))};
}

// GetThreadDescription came with Windows 10 (1607), as SetThreadDescription
// did: looked up, not linked.
std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Without the export the pointer stays null and every name comes back empty.
  FARPROC proc = kernel ? GetProcAddress(kernel, "GetThreadDescription") : nullptr;
  const auto get_description = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(proc));
  // The snapshot lists the threads of every process; those of others are skipped below.
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return names;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    std::string name;
    const HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
    PWSTR description = nullptr;
    // The description is allocated by the system and goes back with LocalFree.
    if (thread != nullptr && get_description != nullptr && SUCCEEDED(get_description(thread, &description))) {
      name = utf8_of(std::filesystem::path(description));
      LocalFree(description);
    }
    if (thread != nullptr) CloseHandle(thread);
    // A thread that cannot be opened or asked still adds an empty name, so the list keeps one
    // entry per thread.
    names.push_back(name);
  }
  CloseHandle(snapshot);
  return names;
}

extern const bool kRunsLinuxOnlyCases;
const bool kRunsLinuxOnlyCases = false;

// No FIFOs here: make_fifo always reports failure and release_fifo has nothing to release.
bool make_fifo(const std::filesystem::path&) { return false; }

void release_fifo(const std::filesystem::path&) {}

std::filesystem::path endless_device() { return L"NUL"; }

bool running_as_root() { return false; }

// No file size limit is set here, so this reports that none took hold.
bool limit_file_size(std::uint64_t) { return false; }

}  // namespace orvane::test
