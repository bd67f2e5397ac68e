#pragma once

// The right-hand part of the menu row: the show-lock padlock, the
// always-on-top pin, the toggles of the log, the cue toolbar and the audio
// input, "Show lock on", the notice of a downloaded update, and in the space
// left over the LTC 1 status line and the banner of the cues playing now.

#include "app/app_state.h"
#include "worker/commands.h"

namespace orvane {

// Drawn from `right` leftwards on the row at `top`, `height` high; the space
// from `left` to the controls is the status area's.
void top_bar(bool locked, AppState& app, const WorkerStatus& status, bool listening, float left, float right,
             float top, float height);

// The LTC 1 status line (when LTC 2 is off) and the playing banner, from the
// current cursor, within `width`.
void top_bar_status(AppState& app, const WorkerStatus& status, bool listening, float width, float top, float height);

}  // namespace orvane
