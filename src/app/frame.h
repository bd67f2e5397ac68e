#pragma once

// The application's part of one frame that does not draw: job results, the
// close request, the deferred saves, the worker status copy and the redraw
// schedule. The GUI calls frame_begin, draws from its result, then frame_end.

#include <functional>
#include <string_view>

#include "app/app_state.h"
#include "worker/commands.h"

namespace orvane {

// Before the GUI toolkit begins a frame: takes this frame's copy of the
// worker status (the one time a frame takes the status lock) and hands every
// text the frame may show from the show, the status log, the devices and
// Arena to `note`, so that its characters are drawable in this frame. The
// cue list is visited again only after the settings changed.
void frame_prepare(AppState& app, const std::function<void(std::string_view)>& note);

// True when the UI language (a stored value above 5 counts as 0) differs
// from the one the fonts were built for; the new one is then stored and the
// caller rebuilds the fonts, which the GUI does between frames.
bool fonts_language_changed(AppState& app);

// Steps before drawing; returns this frame's copy of the worker status (the
// prepared one, or a fresh copy when none was prepared).
WorkerStatus frame_begin(AppState& app);

// Steps after drawing: closes the window when quitting was confirmed.
void frame_end(AppState& app);

// The title of the window.
inline constexpr char kWindowTitle[] = "Orvane";

}  // namespace orvane
