#pragma once

// What the tests expect differently on the systems they run on.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test {

// The system's name as the program writes it ("linux", "windows").
extern const char* const kSystemName;

// The installed fonts the program looks for, which the tests of drawn text
// (glyphs, widths, fits) stand on: empty when they are there (on Linux the
// setup installs them), otherwise the files missing. A wine prefix holds
// none of Windows' own fonts.
std::string missing_system_fonts();

// Sets a file's modification time to the system's full resolution (MinGW's
// std::filesystem::last_write_time keeps whole seconds only).
void set_modified_time(const std::filesystem::path& path, std::filesystem::file_time_type time);

// A device of the system, no file: /dev/zero, which reads without end; on
// Windows NUL.
std::filesystem::path endless_device();

// File names that no text spells on this system, which the program shows
// with U+FFFD in their place: on Linux bytes that are not UTF-8 (one that
// never starts a character, a character cut short), on Windows lone halves of
// a UTF-16 pair (a first half, a second half).
std::vector<std::filesystem::path> names_without_text();

// A path that no text names: `before`, the first of names_without_text(),
// then `after` (both ASCII). A file of that name can exist on both systems.
std::filesystem::path name_without_text(std::string_view before, std::string_view after);

// The names of this process's threads as the system lists them to its tools:
// on Linux /proc/self/task/*/comm, on Windows each thread's description
// (GetThreadDescription). A thread without a name gives an empty one.
std::vector<std::string> thread_names();

}  // namespace orvane::test

#define ORVANE_SKIP_WITHOUT_SYSTEM_FONTS()                                                                \
  if (const std::string orvane_missing = ::orvane::test::missing_system_fonts(); !orvane_missing.empty()) \
  GTEST_SKIP() << "the fonts the program looks for are not installed here: " << orvane_missing
