#pragma once

// Arena's deck names, read over its REST interface.

#include "app/app_state.h"

namespace orvane {

void deck_list_panel(AppState& app);

}  // namespace orvane
