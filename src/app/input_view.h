#pragma once

// What the input card shows and how its choices act: the status line of a
// timecode input (badge, frame rate and its warnings, lookahead), the
// diagnosis of a silent input, the level meter's colour, the texts of the
// device and channel pickers and what a change of device or channel does.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "worker/commands.h"

namespace orvane {

// ---- the status line of one input

enum class InputBadge : std::uint8_t { NotStarted, Waiting, Live, Lost };

struct StatusLineView {
  InputBadge badge = InputBadge::NotStarted;
  std::string badge_text;
  // The rate in use ("25 fps", "29.97 DF fps", "— fps"); replaced by the
  // mismatch warning when there is one.
  std::string rate_text;
  std::optional<std::string> mismatch;
  // Cues whose frame number does not exist at the incoming rate.
  std::optional<std::string> impossible_frames;
  // LTC 1 only: the lookahead ("2 fr early", "2 fr late").
  std::optional<std::string> lookahead;
};

StatusLineView status_line_view(const AppState& app, const WorkerStatus& status, std::size_t input, bool listening);

// Cues that are not skipped, follow `input` (ltc 0 or 1: LTC 1; 2 or more:
// LTC 2), have a time that parses and a frame number of `rate` or more.
std::size_t impossible_frame_count(const std::vector<Cue>& cues, std::size_t input, std::uint32_t rate);

// ---- the diagnosis line under an input row

struct ReceptionDiagnosis {
  std::string text;
  bool lost = false;  // the loss line or a stopped input (drawn as an error)
};

// None while not listening, in the first 1.5 s of listening and in states
// that need no explanation. An input whose source stopped by itself says
// so, whatever its state.
std::optional<ReceptionDiagnosis> reception_diagnosis(const AppState& app, const WorkerStatus& status,
                                                      std::size_t input, bool listening);

// ---- the level meter

enum class MeterTone : std::uint8_t { Empty, Live, Warn, Danger };

// The colour of the filled part: above 0.9 danger, above 0.6 warn, else live;
// Empty when nothing is filled.
MeterTone meter_tone(float level);
// The level clamped to 0..1.
float meter_fraction(float level);

// ---- the device and channel pickers

// The one name of an input, in every line and list that names it: the
// chosen device's name; for the system default (an empty choice) "System
// default (device)" with the device behind it, or "System default" while
// that is not known (`device` empty).
std::string input_name(std::string_view choice, std::string_view device);
// The same for a choice that is not open: the device behind the system
// default is the first listed one.
std::string input_name(const AppState& app, std::string_view choice);

// The closed text of a device picker on `name` (empty: the system default):
// the input's name, with "not connected" after a device no longer listed.
std::string device_closed_text(const AppState& app, const std::string& name);
// The same text as it fits in `max_width` by `measure`: a device name too
// long for it is cut short with "…", and the words around it ("not
// connected", "System default") stay whole.
std::string device_closed_text_fitted(const AppState& app, const std::string& name, float max_width,
                                      const std::function<float(std::string_view)>& measure);
// The first entry of an open device list: "System default (first device)".
std::string system_default_entry_text(const AppState& app);
// One listed device: "name  ·  n ch".
std::string device_entry_text(const InputDevice& device);

// The channel count the LTC 2 channel picker offers (at least 1).
std::uint64_t ltc2_channel_count(const AppState& app);
// The channel count the LTC 1 channel picker offers (at least 1).
std::uint64_t ltc1_channel_count(const AppState& app);
// "Left (1)" / "Right (2)" on two channels, "Channel n" otherwise, "Channel n
// (missing)" beyond the count.
std::string channel_text(std::uint64_t channel, std::uint64_t count);

// LTC 2 reads the same channel of the same source as LTC 1.
bool ltc2_same_channel(const AppState& app);

// The WAV input's file name as the pickers show it in its place.
std::string wav_file_name(const AppState& app);

// After the LTC 1 device changed: a channel beyond the input's count goes
// back to the first, the settings are stamped and listening restarts.
void ltc1_device_chosen(AppState& app);
// After the LTC 1 channel, or the LTC 2 device or channel, changed.
void input_choice_changed(AppState& app);

// Lists the input devices again on a job thread (never on the GUI thread);
// the result replaces the list when the frame loop takes it. Nothing with a
// WAV input.
void start_device_listing(AppState& app);

// A capture stream is open: the audio library cannot scan for devices until
// it closes, so the list stays as it was when listening started.
bool device_list_frozen(const AppState& app);

}  // namespace orvane
