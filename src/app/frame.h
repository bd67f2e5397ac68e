#pragma once

// The application's part of one frame that does not draw: job results, the
// close request, the deferred saves, the worker status copy and the redraw
// schedule. The GUI calls frame_begin, draws from its result, then frame_end.

#include "app/app_state.h"
#include "worker/commands.h"

namespace orvane {

// Steps before drawing; returns this frame's copy of the worker status.
WorkerStatus frame_begin(AppState& app);

// Steps after drawing: closes the window when quitting was confirmed.
void frame_end(AppState& app);

// The title of the window.
inline constexpr char kWindowTitle[] = "Orvane";

}  // namespace orvane
