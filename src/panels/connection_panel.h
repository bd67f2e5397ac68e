#pragma once

// Where the show goes: frame rate, Arena's address and port, the extra
// targets, and the auto-trigger switch.

#include <vector>

#include "app/app_state.h"
#include "show/options.h"

namespace orvane {

// `enabled` is false while the show lock is on.
void connection_row(AppState& app, bool enabled);
// The switch with its two text lines, a 240 × 40 block.
void auto_trigger_switch(AppState& app);
// The list of extra targets with "+ Add Arena"; any edit sets `changed`.
void extra_targets_editor(std::vector<Target>& targets, bool& changed);

}  // namespace orvane
