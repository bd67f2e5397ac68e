#pragma once

// Control characters in a line of text the operator edits. Only a file can
// bring one (typing and pasting cannot), and a text field cannot hold one as
// it is: the toolkit's editor ends a text at a NUL and would lose what
// follows, and draws the others as nothing or as a line break. So while a
// text holding control characters (U+0000 to U+001F, U+007F) is in a field,
// each of them stands in the field as a private-use character the text does
// not hold, chosen when the edit begins and kept until it ends, and the edit
// is taken back from that form: every stand-in left is its control
// character again, and every other character, a control character's
// picture ("␀", "␉") among them, stays as it is. The fonts draw the usual
// stand-in of a control character as its picture where they have the
// picture, else as the mark of a missing character.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// True for a control character's byte (a byte that never stands inside a
// longer UTF-8 sequence).
constexpr bool is_control_character(unsigned char c) { return c < 0x20 || c == 0x7F; }

// True when `text` holds a control character.
bool has_control_character(std::string_view text);

// The picture of control character `c` (which must be one): U+2400 to
// U+241F, U+2421 for DEL.
char32_t control_picture(unsigned char c);

// `text` with each control character replaced by its picture.
std::string with_control_pictures(std::string_view text);

// The stand-in control character `c` has in a field unless the text holds
// that character itself: U+F780 to U+F79F, U+F7A0 for DEL.
char32_t usual_stand_in(unsigned char c);

// The stand-ins of one edit: a private-use character for each control
// character, none of them a character of the text the edit began with.
class ControlStandIns {
 public:
  // Stand-ins for an edit of `text`, for the control characters it holds:
  // each one's usual stand-in where `text` does not hold that, else the
  // first private-use character (U+E000 to U+F8FF, then planes 15 and 16)
  // that is neither in `text` nor a usual stand-in. None when too few are
  // left (a text that holds nearly every private-use character).
  static std::optional<ControlStandIns> for_text(std::string_view text);

  // `text` with each control character as its stand-in.
  std::string shown(std::string_view text) const;
  // `shown` (as shown() gave it, then edited) with each stand-in as its
  // control character again.
  std::string taken_back(std::string_view shown) const;
  // `shown` with each stand-in as the picture of its control character:
  // what a copy from the field holds.
  std::string pictured(std::string_view shown) const;
  // True when `c` stands for a control character in this edit.
  bool is_stand_in(char32_t c) const;

 private:
  // By control character: 0 to 31, and 32 for DEL; 0 for one the text
  // did not hold.
  std::array<char32_t, 33> stand_in_{};
};

}  // namespace orvane
