// Paths and UTF-8 texts: Chinese names survive the way there and back on
// every system, a name one form cannot hold exactly never throws, and the
// text kept for a path is exact or refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "support/this_system.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

TEST(Utf8Path, TextsAndPathsMeetWithoutLoss) {
  for (const std::string text : {"show.orvs", "台北/演出 2026.orvs", "Trình diễn/đêm.orvs", "ライブ/幕.orvs"}) {
    const fs::path path = path_from_utf8(text);
    EXPECT_EQ(utf8_of(path), text);
    // Split as a path, the parts are the text's.
    EXPECT_EQ(utf8_of(path.filename()), text.substr(text.find_last_of('/') + 1)) << text;
  }
}

TEST(Utf8Path, NamesThatAreNoTextDoNotThrow) {
  const std::string bytes = "bad\xff" "name";
  const fs::path path = path_from_utf8(bytes);
  // What is shown is text on every system.
  EXPECT_EQ(utf8_of(path), "bad\xEF\xBF\xBDname");
  if (sizeof(fs::path::value_type) == 1) {
    // A Linux name is bytes: the path keeps them exactly, so such a file can
    // still be opened.
    EXPECT_EQ(path, fs::path(bytes));  // check-sources: allow the bytes of a Linux name that is no UTF-8
  } else {
    // A Windows name with a lone surrogate.
    const fs::path lone(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'});
    EXPECT_EQ(utf8_of(lone), "a\xEF\xBF\xBD" "b");
  }
}

// The text that is stored for a path names exactly that path, or there is
// none: a display text with U+FFFD in it would name another file.
TEST(Utf8Path, CheckedTextIsExactOrRefused) {
  // Outside the basic plane (a UTF-16 pair on Windows), and a name whose
  // last character is Chinese.
  for (const std::string text : {"show.orvs", "台北/演出 2026.orvs", "🎭/幕 2.orvs", "a/燈"}) {
    const fs::path path = path_from_utf8(text);
    const auto checked = checked_utf8_of(path);
    ASSERT_TRUE(checked.ok()) << text;
    EXPECT_EQ(*checked, text);
    EXPECT_EQ(path_from_utf8(*checked), path) << text;
  }
  std::vector<fs::path> no_text = {test::name_without_text("show", ".orvs"), test::name_without_text("", ""),
                                   test::name_without_text("a/", "/b.orvs")};
  if (sizeof(fs::path::value_type) == 1) {
    for (const char* bytes : {"cut\xE5\x8F", "over\xC0\xAFlong", "half\xED\xA0\x80pair"}) {
      no_text.emplace_back(bytes);  // check-sources: allow the bytes of a Linux name that is no UTF-8
    }
  } else {
    // A second half alone, the halves the wrong way round, a first half last.
    no_text.emplace_back(std::wstring{L'a', static_cast<wchar_t>(0xDC00), L'b'});
    no_text.emplace_back(std::wstring{static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0xD800)});
    no_text.emplace_back(std::wstring{L'x', static_cast<wchar_t>(0xD83C)});
  }
  for (const fs::path& path : no_text) {
    const auto checked = checked_utf8_of(path);
    ASSERT_FALSE(checked.ok()) << utf8_of(path);
    EXPECT_EQ(checked.error(), "path contains invalid UTF-8 characters");
    // What is shown is still some text.
    EXPECT_FALSE(utf8_of(path).empty());
  }
}

// A name that no text spells exactly (see NamesThatAreNoTextDoNotThrow):
// written into a file as text, it would name another file.
TEST(Utf8Path, NoNameWithSomethingReplacedIsStoredAsText) {
  for (const std::string text : {"", "show.orvs", "台北/演出 2026.orvs", "😀/a"}) {
    EXPECT_TRUE(checked_utf8_of(path_from_utf8(text)).ok()) << text;
  }
  for (const fs::path& name : test::names_without_text()) {
    fs::path inside = path_from_utf8("台北");
    inside /= name;
    fs::path before_extension = name;
    before_extension += ".orvs";
    for (const fs::path& path : {name, inside, before_extension}) {
      EXPECT_FALSE(checked_utf8_of(path).ok()) << utf8_of(path);
    }
  }
}

}  // namespace
}  // namespace orvane
