#pragma once

// The update check and download as the application holds them, and the
// frame loop's schedule of automatic checks.

#include <optional>
#include <string>

namespace orvane {

struct AppState;

struct UpdaterState {};

// The automatic update check step of a frame.
void update_check_step(AppState& app);

// Starts a check for updates (the Help menu's "Check for Updates…").
void start_update_check(AppState& app);

// The version of a downloaded and verified installer that waits to be
// installed (the update status is Ready); none otherwise. The top bar shows
// its "Update x" button while there is one.
std::optional<std::string> ready_update_version(const AppState& app);

}  // namespace orvane
