#pragma once

// Where the show goes: frame rate, Arena's address and port, the extra
// targets, and the auto-trigger switch.

#include <vector>

#include "app/app_state.h"
#include "show/options.h"

namespace orvane {

// The frame-rate picker's width in the layout.
inline constexpr float kFpsPickerWidth = 104.0f;

// `enabled` is false while the show lock is on; the frame-rate picker is
// `fps_width` wide.
void connection_row(AppState& app, bool enabled, float fps_width = kFpsPickerWidth);
// The width the row takes with a frame-rate picker `fps_width` wide, and the
// width of the widest frame-rate choice, in the current font.
float connection_row_width(const AppState& app, float fps_width);
float widest_fps_label();
// The switch with its two text lines, a 240 × 40 block.
void auto_trigger_switch(AppState& app);
// The list of extra targets with "+ Add Arena"; any edit sets `changed`.
void extra_targets_editor(std::vector<Target>& targets, bool& changed);

}  // namespace orvane
