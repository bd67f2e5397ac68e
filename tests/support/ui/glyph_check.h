#pragma once

// Finds the characters a frame drew without a glyph of their own. A font
// draws a character it lacks with its replacement glyph (the "�" box), so
// every quad of the last frame's draw lists whose texture coordinates lie on
// a font's replacement glyph is a missing character, whatever drew it: a
// widget, a panel's own text drawing, a tooltip, a window title.

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/ui/ui_driver.h"

namespace orvane::test {

struct MissingGlyph {
  std::string font;   // the baked font that drew the box ("monospace Hack 13px")
  ImVec2 min{0, 0};   // where, in points
  ImVec2 max{0, 0};
  std::string item;   // the recorded item under it: kind, id and text
  std::string chars;  // the characters of that item's texts the font lacks
};

// The replacement glyphs the last frame of `ui` drew (call after a frame).
std::vector<MissingGlyph> missing_glyphs(const UiDriver& ui);

// One line per replacement glyph, for a failure message.
std::string describe(const std::vector<MissingGlyph>& missing);

// Fails the test when the last frame of `ui` drew a replacement glyph;
// `where` names the state for the message.
void expect_all_glyphs(const UiDriver& ui, std::string_view where = {});

}  // namespace orvane::test
