// What differs on this system, written once for both: see support/this_system.h.

#include "support/this_system.h"

#include "platform/utf8_path.h"

namespace orvane::test {

std::filesystem::path name_without_text(std::string_view before, std::string_view after) {
  std::filesystem::path name = path_from_utf8(before);
  name += names_without_text().front();
  name += path_from_utf8(after);
  return name;
}

}  // namespace orvane::test
