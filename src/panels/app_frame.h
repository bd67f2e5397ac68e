#pragma once

// Everything one frame of the program's window draws and handles, so that
// the whole window runs the same way in the program's host and headless
// under the test driver.

#include <functional>
#include <string>

#include "app/app_state.h"

namespace orvane {

// Where the window learns the keyboard's layout: the text the layout gives a
// key (GLFW's key name; see LetterKeys). The host sets it once its window
// system is up; without it the keys are read as the US layout has them.
void set_keyboard_layout(std::function<std::string(int key)> layout_text);

// Between frames, before the toolkit begins the next one: the fonts for a
// changed language, and this frame's texts handed to the fonts.
void app_frame_prepare(AppState& app);

// One frame, between the toolkit's NewFrame and Render: the frame loop's
// steps, the main panel, the open windows, the pending dialog, the Auto
// backups window, and the close when asked.
void app_frame(AppState& app);

}  // namespace orvane
