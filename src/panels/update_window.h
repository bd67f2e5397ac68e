#pragma once

// The Software Update window's contents.

#include "app/app_state.h"

namespace orvane {

void update_window(AppState& app);

}  // namespace orvane
