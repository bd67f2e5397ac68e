#pragma once

// The contents of the window that builds cues from an Arena save.

#include "app/app_state.h"

namespace orvane {

// The window's contents (the frame loop draws the window around them, then
// calls arena_save_after_window). `status` is this frame's copy of the worker
// status, for the preview's frame rate. What the operator asks for that
// changes the cue list or opens a dialog is handed back in `window`.
void arena_save_window(ArenaSaveWindow& window, AppState& app, const WorkerStatus& status);

}  // namespace orvane
