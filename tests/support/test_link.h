#pragma once

// Links made for a test, where the system can make them.

#include <filesystem>
#include <string>

namespace orvane::test {

// A link at `link` that leads to `target` (an absolute path); the link itself
// goes again with the object, what it leads to stays.
//  - Symbolic: a symbolic link, to a folder when `target` is one. On Windows
//    CreateSymbolicLinkW; where that makes nothing (wine says it did), the
//    Linux peers make a Unix link, which wine shows as a reparse point only
//    when it leads to a folder.
//  - Junction: a Windows junction (a mount point) to the folder `target`.
// made() is false where this system cannot make such a link that shows as
// one; why_not() then says why, for the test's skip.
class TestLink {
 public:
  enum class Kind { Symbolic, Junction };

  TestLink(const std::filesystem::path& link, const std::filesystem::path& target, Kind kind = Kind::Symbolic);
  ~TestLink();
  TestLink(const TestLink&) = delete;
  TestLink& operator=(const TestLink&) = delete;

  bool made() const { return why_not_.empty(); }
  const std::string& why_not() const { return why_not_; }
  // Whether the Linux peers made it (wine), which a program under wine
  // cannot remove when it leads to a folder that is not empty.
  bool by_linux_side() const { return by_peers_; }
  // Removes the link now (the object's end does this too).
  void remove();

 private:

  std::filesystem::path link_;
  std::string why_not_;
  bool by_peers_ = false;
};

}  // namespace orvane::test
