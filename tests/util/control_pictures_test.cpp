// Control characters in a text being edited: each stands in the field as a
// private-use character the text does not hold, and the edit is taken back
// one to one.

#include "util/control_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/utf8.h"

namespace orvane {
namespace {

using namespace std::string_literals;

std::string utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// Every control character, once each.
std::string every_control_character() {
  std::string out;
  for (unsigned c = 0; c < 0x20; ++c) out.push_back(static_cast<char>(c));
  out.push_back('\x7f');
  return out;
}

TEST(ControlStandIns, AnEditIsTakenBackOneToOne) {
  const std::string nul = utf8(usual_stand_in(0));
  const std::string tab = utf8(usual_stand_in('\t'));
  struct Case {
    const char* what;
    std::string before;  // the stored text
    std::string edited;  // the field's text after the operator's edit, in stand-ins
    std::string after;   // what is stored then
  };
  const std::vector<Case> cases = {
      {"no control character", "Intro 🎆", "Intro 🎆Z", "Intro 🎆Z"},
      {"a NUL", "a\0b"s, "a" + nul + "bZ", "a\0bZ"s},
      {"a NUL deleted", "a\0b"s, "ab", "ab"},
      // A picture is a character of its own, beside its control character
      // or typed.
      {"a tab beside a picture of a tab", "a\tb␉c"s, "a" + tab + "b␉cX", "a\tb␉cX"s},
      {"the tab deleted beside its picture", "a\tb␉c"s, "ab␉c", "ab␉c"},
      {"the picture deleted beside its tab", "a\tb␉c"s, "a" + tab + "bc", "a\tbc"s},
      {"a picture typed beside a NUL", "a\0b"s, "a" + nul + "b␀␉", "a\0b␀␉"s},
      {"only control characters", "\r\n\0"s, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ControlStandIns> s = ControlStandIns::for_text(c.before);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->taken_back(s->shown(c.before)), c.before) << "left unedited";
    EXPECT_EQ(s->taken_back(c.edited), c.after);
  }
}

// A text that holds the usual stand-ins itself (only a file brings them)
// gets others: none of the stand-ins is a character of the text, and every
// character of it comes back as it was.
TEST(ControlStandIns, NoStandInIsACharacterOfTheText) {
  std::string usual;
  for (unsigned char c : every_control_character()) usual += utf8(usual_stand_in(c));
  const std::vector<std::string> texts = {
      every_control_character(),
      "a\tb" + utf8(usual_stand_in('\t')) + "c",
      usual + every_control_character() + "␀␉" + utf8(0xE000) + utf8(0xE001) + utf8(0xF0000),
      utf8(0xE000) + "\0"s + utf8(0xE001),
  };
  for (const std::string& text : texts) {
    const std::optional<ControlStandIns> s = ControlStandIns::for_text(text);
    ASSERT_TRUE(s.has_value());
    const std::string shown = s->shown(text);
    EXPECT_FALSE(has_control_character(shown));
    EXPECT_EQ(s->taken_back(shown), text);
    for (std::size_t i = 0; i < text.size();) {
      std::size_t len = 1;
      const char32_t c = decode_utf8(text, i, len);
      EXPECT_FALSE(s->is_stand_in(c)) << "U+" << std::hex << static_cast<unsigned>(c);
      i += len;
    }
    // A copy holds the pictures in the stand-ins' places.
    EXPECT_EQ(s->pictured(shown), with_control_pictures(text));
  }
  // A text that holds every private-use character has nothing left.
  std::string all;
  for (char32_t c = 0xE000; c <= 0xF8FF; ++c) all += utf8(c);
  for (char32_t c = 0xF0000; c <= 0xFFFFD; ++c) all += utf8(c);
  for (char32_t c = 0x100000; c <= 0x10FFFD; ++c) all += utf8(c);
  EXPECT_FALSE(ControlStandIns::for_text(all + "\0"s).has_value());
  EXPECT_TRUE(ControlStandIns::for_text(all.substr(3) + "\0"s).has_value()) << "one left free";
}

TEST(ControlPictures, EachControlCharacterHasItsPicture) {
  EXPECT_EQ(with_control_pictures("a\0b\tc\r\n\x1b\x7f"s), "a␀b␉c␍␊␛␡");
  EXPECT_TRUE(has_control_character("a\x7f"));
  EXPECT_FALSE(has_control_character("a␀🎆"));
}

}  // namespace
}  // namespace orvane
