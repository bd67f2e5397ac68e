/*
 * Makes a symbolic link through std::filesystem and refuses junctions. remove marks the object
 * unmade first, so a second call or the destructor does nothing.
 */
#include "support/test_link.h"

namespace orvane::test {

TestLink::TestLink(const std::filesystem::path& link, const std::filesystem::path& target, Kind kind) : link_(link) {
  if (kind == Kind::Junction) {
    why_not_ = "junctions are Windows' own";
    return;
  }
  std::error_code ec;
  std::filesystem::create_symlink(target, link, ec);
  if (ec) why_not_ = "cannot make a symbolic link: " + ec.message();
}

TestLink::~TestLink() { remove(); }

void TestLink::remove() {
  if (!made()) return;
  why_not_ = "removed";
  std::error_code ec;
  // Deletes only a link still standing at that path.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(link_, ec))) std::filesystem::remove(link_, ec);
}

}  // namespace orvane::test
