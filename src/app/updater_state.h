#pragma once

// The update check and download as the application holds them, and the
// frame loop's schedule of automatic checks.

namespace orvane {

struct AppState;

struct UpdaterState {};

// The automatic update check step of a frame.
void update_check_step(AppState& app);

}  // namespace orvane
