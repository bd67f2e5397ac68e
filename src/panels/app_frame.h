#pragma once

// Everything one frame of the program's window draws and handles, so that
// the whole window runs the same way in the program's host and headless
// under the test driver.

#include "app/app_state.h"

namespace orvane {

// Between frames, before the toolkit begins the next one: the fonts for a
// changed language, and this frame's texts handed to the fonts.
void app_frame_prepare(AppState& app);

// One frame, between the toolkit's NewFrame and Render: the frame loop's
// steps, the main panel, the open windows, the pending dialog, the Auto
// backups window, and the close when asked.
void app_frame(AppState& app);

}  // namespace orvane
