#pragma once

// The cue table: header with the toolbar, column headers and one row per cue.

#include <vector>

#include "app/app_state.h"
#include "show/cue.h"
#include "worker/commands.h"

namespace orvane {

// The whole table in the cue area: `available_height` for it, the show lock
// at the start of the frame, the frame's status copy and the cue list as it
// was before anything changed it this frame.
void cue_list_panel(float available_height, AppState& app, bool show_lock, const WorkerStatus& status,
                    const std::vector<Cue>& before);

// The body of the delete dialog: the cue's one-line summary and its label.
void delete_cue_details(const Cue& cue);

}  // namespace orvane
