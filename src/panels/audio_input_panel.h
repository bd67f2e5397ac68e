#pragma once

// The audio inputs: device and channel of LTC 1 and LTC 2, and the listen
// button.

#include "app/app_state.h"

namespace orvane {

// The LTC 1 row.
void audio_input_row(AppState& app, bool listening);
// The LTC 2 row.
void input_settings(AppState& app);
void listen_button(AppState& app, bool listening);

}  // namespace orvane
