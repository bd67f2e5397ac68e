#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::test {

// One source text found in the code: the decoded text, its English text
// when the call gives it as a literal too, and where it stands.
struct FoundText {
  std::string text;
  std::string file;
  std::size_t line = 0;
  std::string english;
};

// Finds, in one C++ source file, every text that must have an entry in the
// translation tables:
//  - the first argument of tr(...) and the second of tr_for(...), when it is a
//    string literal (adjacent literals joined, any line breaks between the
//    tokens) or the name of a constant that a scanned file sets from a
//    literal (NAME = "..." or NAME{"..."}); other names (a wrapper passing
//    its own parameters on) are left alone;
//  - the key of every message site: the literal that follows a builder-name
//    literal ("tr_format_...") in an initializer.
// Comments, character literals and raw strings are skipped correctly.
// Constants are resolved across all scanned files. The English text is the
// argument after the Chinese one, when that is a literal.
class SourceScanner {
 public:
  void scan(std::string_view source, const std::string& file);
  // The texts found so far, constants resolved.
  std::vector<FoundText> texts() const;

 private:
  struct PendingConstant {
    std::string name;
    std::string file;
    std::size_t line;
  };
  std::vector<FoundText> found_;
  std::vector<PendingConstant> pending_;
  std::vector<std::pair<std::string, std::string>> constants_;
};

// Every text found in the program's sources (src/).
std::vector<FoundText> scan_program_sources();

}  // namespace orvane::test
