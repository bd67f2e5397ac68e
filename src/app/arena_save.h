#pragma once

// The state of the window that builds cues from an Arena save, and the work
// the frame loop does for it after drawing it.

namespace orvane {

struct AppState;

// Open while AppState holds one.
struct ArenaSaveWindow {};

// Opens the window (the cue toolbar's "From Arena save…").
void open_arena_save_window(AppState& app);

// After the window is drawn in a frame: its reload timing, deck reads and
// live reads.
void arena_save_after_window(AppState& app);

}  // namespace orvane
