#pragma once

// What became of each recorded text once the frame was drawn: the glyph
// quads it put into its draw list, read back from the vertices, against the
// glyphs the text has. A text whose glyphs are not all there whole was cut
// by a clip rectangle (a slot, a field, a window edge).

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "theme/ui.h"

namespace orvane::test {

struct TextSeen {
  const ui::DrawnText* text = nullptr;
  // The item lies inside its clip rectangle from top to bottom; one that
  // does not is scrolled partly out of view and not judged.
  bool in_view = true;
  // Visible glyphs the text has, and the glyph quads found for it.
  int expected = 0;
  int drawn = 0;
  // Quads cut short by the clip rectangle, on the processor or by the
  // scissor.
  int trimmed = 0;
  // The ink of each part (empty for a part without glyphs).
  std::vector<ImRect> parts;

  bool whole() const { return drawn >= expected && trimmed == 0; }
};

// Reads back every recorded text of the last frame. Call after Render and
// before the next frame begins, with the atlas the frame drew from.
std::vector<TextSeen> census(const std::vector<ui::DrawnText>& texts);

// The problems of text fit in the last frame, one line each, empty when
// there are none:
// - a text in view that is not drawn whole, unless it is a field being typed
//   in;
// - a text shortened with "…" without a hover text holding it whole;
// - two texts of one window whose ink overlaps.
std::vector<std::string> text_fit_problems(const std::vector<ui::DrawnText>& texts,
                                           const std::vector<ui::RecordedItem>& items);

}  // namespace orvane::test
