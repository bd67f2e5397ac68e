#pragma once

// Small widgets several panels share: the grey caption, the dialog heading,
// the square icon button with its nine drawn icons, the on/off switch and the
// LTC input label; and the drawing helpers behind them.

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/ui.h"

namespace orvane {

enum class IconKind : std::uint8_t {
  LockOpen = 0,
  LockClosed = 1,
  Pin = 2,
  Undo = 3,
  Redo = 4,
  Skip = 5,
  AudioInputToggle = 6,
  CueToolbarToggle = 7,
  LogToggle = 8,
};

// A plain label at 12.5 pt in text_dim, above a settings control.
void caption_label(std::string_view text);

// The first line of a dialog: strong text at 18 pt, then 8 pt of space.
void dialog_heading(std::string_view text);

// A square of `side` points with a drawn icon. A button that is not
// `clickable` ignores clicks but still reports hovering, so it can carry a
// hover text. `id_text` gives it its identity and its label for tests.
ui::Response icon_button(const char* id_text, IconKind kind, bool active, Rgba accent, bool clickable, float side);

// An on/off switch of 46 × 22 pt; a click flips `flag` and reports changed.
ui::Response toggle_switch(const char* id_text, bool& flag);

// "LTC 1" or "LTC 2" (index 0 or 1), strong, in accent, in a 46 × 30 pt box
// that only reports hovering.
ui::Response input_number_label(int index);

// The padlock: body and shackle, centred at (x, y) in units of `u`.
void paint_padlock(ImDrawList* list, float x, float y, float u, ImU32 colour, bool closed);

// 25 points of an arc from `start` to `end` degrees (both included) around
// `centre`; 0° to 180° runs from the right over the top to the left.
std::vector<ImVec2> arc_points(float start, float end, ImVec2 centre, float radius);

// Icon-grid points placed at centre `c` with scale `s`.
std::vector<ImVec2> place_points(const std::vector<ImVec2>& points, ImVec2 c, float s);

// The colour of the toggle switch's track and knob at position t (0 off, 1 on).
Rgba toggle_track_colour(float t);
Rgba toggle_knob_colour(float t);

// A channel-by-channel blend from `from` (t = 0) to `to` (t = 1), rounded and
// clamped; alpha 255.
Rgba blend(Rgba from, Rgba to, float t);

}  // namespace orvane
