#pragma once

// The window that builds cues from an Arena save.

#include "app/app_state.h"

namespace orvane {

// The window's contents (the frame loop draws the window around them and
// does its per-frame work).
void arena_save_window(ArenaSaveWindow& window, AppState& app);

}  // namespace orvane
