// Paths and UTF-8 texts: Chinese names survive the way there and back on
// every system, and a name one form cannot hold exactly never throws.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  if (sizeof(fs::path::value_type) == 1) {
    // A Linux name is bytes: it goes there and back exactly, so such a
    // file can still be opened.
    EXPECT_EQ(utf8_of(path), bytes);
  } else {
    EXPECT_EQ(utf8_of(path), "bad\xEF\xBF\xBDname");
    // A Windows name with a lone surrogate.
    const fs::path lone(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'});
    EXPECT_EQ(utf8_of(lone), "a\xEF\xBF\xBD" "b");
  }
}

// A name that no text spells exactly (see NamesThatAreNoTextDoNotThrow):
// written into a file as text, it would name another file.
TEST(Utf8Path, OnlyANameWithNothingReplacedIsExactText) {
  for (const std::string text : {"", "show.orvs", "台北/演出 2026.orvs", "😀/a"}) {
    EXPECT_TRUE(is_exact_text(path_from_utf8(text))) << text;
  }
  for (const fs::path& name : test::names_without_text()) {
    fs::path inside = path_from_utf8("台北");
    inside /= name;
    fs::path before_extension = name;
    before_extension += ".orvs";
    for (const fs::path& path : {name, inside, before_extension}) {
      EXPECT_FALSE(is_exact_text(path)) << path_text(path);
    }
  }
}

}  // namespace
}  // namespace orvane
