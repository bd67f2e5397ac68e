// Control characters in a text being edited: shown as their pictures, and
// put back by an edit.

#include "util/control_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

using namespace std::string_literals;

TEST(ControlPictures, ShownAsPicturesAndPutBackByAnEdit) {
  struct Case {
    const char* what;
    std::string before;  // the stored text
    std::string shown;   // as the field shows it
    std::string edited;  // the field's text after the operator's edit
    std::string after;   // what is stored then
  };
  const Case cases[] = {
      {"no control character", "Intro 🎆", "Intro 🎆", "Intro 🎆Z", "Intro 🎆Z"},
      {"a NUL", "a\0b"s, "a␀b", "a␀bZ", "a\0bZ"s},
      {"a NUL at either end", "\0mid\0"s, "␀mid␀", "␀mid␀Z", "\0mid\0Z"s},
      {"tab, line feed, carriage return, escape, DEL", "a\tb\nc\rd\x1b" "e\x7f"s, "a␉b␊c␍d␛e␡",
       "a␉b␊c␍d␛e␡Z", "a\tb\nc\rd\x1b" "e\x7fZ"s},
      {"a NUL deleted", "a\0b"s, "a␀b", "ab", "ab"},
      // A picture of a control character the text does not hold is the
      // operator's own: it stays a picture.
      {"a picture typed beside a NUL", "a\0b"s, "a␀b", "a␀b␉", "a\0b␉"s},
      {"a picture typed into plain text", "plain", "plain", "plain␀", "plain␀"},
      // Pictures' neighbours in the same block are left alone.
      {"other symbols of the block", "a\0"s, "a␀", "a␀␠␢", "a\0␠␢"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(has_control_character(c.before), c.before != c.shown);
    EXPECT_EQ(with_control_pictures(c.before), c.shown);
    EXPECT_EQ(without_control_pictures(c.shown, c.before), c.before) << "left unedited";
    EXPECT_EQ(without_control_pictures(c.edited, c.before), c.after);
    // What is stored is shown again as the field showed it.
    EXPECT_EQ(with_control_pictures(c.after), c.edited);
  }
}

}  // namespace
}  // namespace orvane
