// What differs on this system: see support/this_system.h and support/linux_only.h.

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

extern const bool kRunsLinuxOnlyCases;
const bool kRunsLinuxOnlyCases = false;

bool make_fifo(const std::filesystem::path&) { return false; }

bool running_as_root() { return false; }

int in_child(const std::function<int()>&) { return 100; }

}  // namespace orvane::test
