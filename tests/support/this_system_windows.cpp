// What differs on this system: see support/this_system.h and support/linux_only.h.

#include <windows.h>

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
  const auto windir = get_env("WINDIR");
  const std::filesystem::path fonts = path_from_utf8(windir ? *windir : "C:\\Windows") / "Fonts";
  std::string missing;
  for (const char* name : {"segoeui.ttf", "msjh.ttc", "msyh.ttc", "YuGothM.ttc", "malgun.ttf"}) {
    std::error_code ec;
    if (!std::filesystem::exists(fonts / name, ec)) missing += (missing.empty() ? "" : ", ") + utf8_of(fonts / name);
  }
  return missing;
}

// FILETIME counts 100 ns steps from 1601-01-01; the system clock counts from
// 1970-01-01.
void set_modified_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  const auto since_1970 = std::chrono::duration_cast<Ticks>(
      std::chrono::file_clock::to_sys(time).time_since_epoch());
  const std::uint64_t ticks = static_cast<std::uint64_t>(since_1970.count()) + 116'444'736'000'000'000ull;
  const FILETIME written{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::filesystem::filesystem_error("cannot set the modification time", path,
                                            std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  }
  const BOOL set = SetFileTime(file, nullptr, nullptr, &written);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!set) {
    throw std::filesystem::filesystem_error("cannot set the modification time", path,
                                            std::error_code(static_cast<int>(error), std::system_category()));
  }
}

extern const bool kRunsLinuxOnlyCases;
const bool kRunsLinuxOnlyCases = false;

bool make_fifo(const std::filesystem::path&) { return false; }

bool running_as_root() { return false; }

int in_child(const std::function<int()>&) { return 100; }

int in_child_with_file_size_limit(std::uint64_t, const std::function<int()>&) { return 100; }

}  // namespace orvane::test
