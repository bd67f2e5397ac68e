#pragma once

// The Advanced settings window's contents.

#include "app/app_state.h"

namespace orvane {

// `changed` is raised by any edit of the options; the frame loop sends them
// to the worker after the window.
void advanced_settings_window(bool show_lock, AppState& app, bool& changed);

}  // namespace orvane
