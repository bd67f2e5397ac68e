#pragma once

// Control characters in a line of text the operator edits. Only a file can
// bring one (typing and pasting cannot), and a text field cannot hold one as
// it is: the toolkit's editor ends a text at a NUL and would lose what
// follows, and draws the others as nothing or as a line break. So a field
// shows each control character, U+0000 to U+001F and U+007F, as the symbol
// that pictures it (U+2400 to U+241F, U+2421: "␀" for NUL, "␉" for a tab),
// and an edit puts the characters back.

#include <string>
#include <string_view>

namespace orvane {

// True for a control character's byte (a byte that never stands inside a
// longer UTF-8 sequence).
constexpr bool is_control_character(unsigned char c) { return c < 0x20 || c == 0x7F; }

// True when `text` holds a control character.
bool has_control_character(std::string_view text);

// The picture of control character `c` (which must be one).
char32_t control_picture(unsigned char c);

// `text` with each control character replaced by its picture.
std::string with_control_pictures(std::string_view text);

// `shown` (a text as with_control_pictures gave it, then edited) back as the
// text it stands for: the picture of each control character that `before`
// (the text before the edit) holds becomes that character again. Any other
// character stays, a picture the operator typed among them.
std::string without_control_pictures(std::string_view shown, std::string_view before);

}  // namespace orvane
