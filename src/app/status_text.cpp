/*
 * Turns a worker status into display texts for one timecode input: its last timecode as
 * "HH:MM:SS:FF", or with ";" before the frames under drop frame, and the translated text of its
 * state badge. An index past the reported inputs counts as having no timecode and as Off.
 */
#include "app/status_text.h"

#include <cstdio>

#include "i18n/tr.h"

namespace orvane {

std::optional<std::string> timecode_text(const WorkerStatus& status, std::size_t input) {
  if (input >= status.inputs.size() || !status.inputs[input].timecode) return std::nullopt;
  const Timecode& tc = *status.inputs[input].timecode;
  char text[64];
  // `%02u` pads to two digits but does not cut wider values, and 64 bytes leave room for them.
  std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", static_cast<unsigned>(tc.hours),
                static_cast<unsigned>(tc.minutes), static_cast<unsigned>(tc.seconds),
                status.inputs[input].drop_frame ? ';' : ':', static_cast<unsigned>(tc.frames));
  return std::string(text);
}

std::string_view input_state_text(const WorkerStatus& status, std::size_t input, bool listening) {
  const LtcState state = input < status.inputs.size() ? status.inputs[input].state : LtcState::Off;
  // Listening is checked first, so every state shows "Not started" while not listening, including
  // an input whose LTC is lost.
  if (!listening || state == LtcState::Off) return tr("未開始", "Not started");
  switch (state) {
    case LtcState::Waiting:
      return tr("等待 LTC", "Waiting for LTC");
    case LtcState::Receiving:
      return tr("LTC 在線", "LTC live");
    case LtcState::Lost:
    // Off never reaches here because it returned above. Lost, and any state the switch does not
    // name, falls through to the lost text.
    case LtcState::Off:
      break;
  }
  return tr("LTC 中斷", "LTC lost");
}

}  // namespace orvane
