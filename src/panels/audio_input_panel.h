#pragma once

// The audio inputs: device and channel of LTC 1 and LTC 2, and the listen
// button.

#include "app/app_state.h"

namespace orvane {

// The widths of the pickers of the input rows: each as wide as the layout
// gives it, wider where its text needs it and the LTC 1 row has room left
// (the frame rate first, then the channels, then the devices). Both rows use
// the same widths, so that their columns line up.
struct InputRowWidths {
  float device_column = 264.0f;  // a device picker and its refresh button, or the file label
  float channel = 96.0f;
  float fps = 104.0f;
  float device_picker() const { return device_column - 32.0f; }
};
InputRowWidths input_row_widths(AppState& app, bool listening);

// The LTC 1 row.
void audio_input_row(AppState& app, bool listening, const InputRowWidths& widths);
// The LTC 2 row.
void input_settings(AppState& app, const InputRowWidths& widths);
void listen_button(AppState& app, bool listening);

}  // namespace orvane
