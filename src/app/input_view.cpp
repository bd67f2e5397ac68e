/*
 * Builds what the input panel shows for each LTC input and carries out its picker changes: the
 * status line, the reception diagnosis, the level meter, and the device and channel texts. Input 0
 * is LTC 1 and input 1 is LTC 2; each function reads the AppState together with a WorkerStatus
 * snapshot from the worker. Picker changes mark the settings changed and then restart listening.
 * Device listing runs as a job whose receiver is kept in app.device_list_job, and while it is set
 * the closed pickers show only the stored choice.
 */
#include "app/input_view.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "app/status_text.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "show/timecode.h"
#include "util/text_layout.h"

namespace orvane {
namespace {

// An input past the end of status.inputs gets a static default status, so callers always get a
// valid reference.
const LtcInputStatus& input_status(const WorkerStatus& status, std::size_t input) {
  static const LtcInputStatus none{};
  return input < status.inputs.size() ? status.inputs[input] : none;
}

// Not listening outranks any decoder state, and Off also falls through to NotStarted.
InputBadge badge_of(const LtcInputStatus& in, bool listening) {
  if (!listening) return InputBadge::NotStarted;
  switch (in.state) {
    case LtcState::Waiting: return InputBadge::Waiting;
    case LtcState::Receiving: return InputBadge::Live;
    case LtcState::Lost: return InputBadge::Lost;
    case LtcState::Off: break;
  }
  return InputBadge::NotStarted;
}

std::string rate_text(const LtcInputStatus& in) {
  // With no rate yet a dash is shown; 30 fps with drop frame is shown as 29.97 DF rather than 30.
  if (!in.fps) return "— fps";
  if (*in.fps == 30 && in.drop_frame) return "29.97 DF fps";
  return std::to_string(*in.fps) + " fps";
}

// The source that carries an input: LTC 2 has a source of its own only on
// a device of its own.
std::size_t source_slot(const AppState& app, std::size_t input) {
  const Settings& s = app.settings;
  // Example: with LTC 2 on, no WAV file, device "A" for LTC 1 and "B" for LTC 2, the result is
  // slot 1. With a WAV file or the same device, it is slot 0, shared with LTC 1.
  return input == 1 && s.ltc2 && !app.wav_path && s.device2 != s.device ? 1 : 0;
}

// A listed device by its exact name.
const InputDevice* listed(const AppState& app, const std::string& name) {
  // Names are compared exactly, and the first match wins.
  for (const InputDevice& d : app.input_devices) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

}  // namespace

// ---- the status line

std::size_t impossible_frame_count(const std::vector<Cue>& cues, std::size_t input, std::uint32_t rate) {
  // Counts cues that can never fire at `rate`, those whose frame field is at or above it, such as
  // frame 25 at 25 fps. Skipped cues, cues of other inputs and times that do not parse are not
  // counted.
  std::size_t count = 0;
  for (const Cue& cue : cues) {
    if (cue.skip) continue;
    if (cue_input(cue) != input) continue;
    const std::optional<Timecode> tc = parse_timecode(cue.time);
    if (tc && tc->frames >= rate) ++count;
  }
  return count;
}

StatusLineView status_line_view(const AppState& app, const WorkerStatus& status, std::size_t input, bool listening) {
  const LtcInputStatus& in = input_status(status, input);
  StatusLineView view;
  view.badge = badge_of(in, listening);
  view.badge_text = std::string(input_state_text(status, input, listening));
  view.rate_text = rate_text(in);

  const std::optional<std::uint32_t> fixed = fixed_frame_rate(app.settings.fps);
  // The mismatch is shown only when the settings fix a rate and a detected rate differs from it
  // while listening.
  if (fixed && listening && in.detected_fps && *in.detected_fps != *fixed) {
    view.mismatch = tr_format_fps_set_receiving(*fixed, *in.detected_fps);
  }

  // The detected rate is preferred; the decoder's reported fps is the fallback.
  const std::optional<std::uint32_t> rate = in.detected_fps ? in.detected_fps : in.fps;
  if (listening && rate) {
    const std::size_t bad = impossible_frame_count(app.settings.cues, input, *rate);
    if (bad > 0) view.impossible_frames = tr_format_frames_beyond_fps(static_cast<std::int64_t>(bad), *rate);
  }

  // Lookahead belongs to LTC 1 only. For example, n = -3 is shown as 3 frames late, and n = 0
  // shows nothing.
  if (input == 0) {
    const std::int32_t n = app.settings.opts.lookaheadFrames;
    if (n > 0) view.lookahead = tr_format_frames_early(n);
    if (n < 0) view.lookahead = tr_format_frames_late(-static_cast<std::int64_t>(n));
  }
  return view;
}

// ---- the diagnosis

std::optional<ReceptionDiagnosis> reception_diagnosis(const AppState& app, const WorkerStatus& status,
                                                      std::size_t input, bool listening) {
  // Only inputs 0 and 1 are diagnosed, and only while listening.
  if (!listening || input > 1) return std::nullopt;
  // A source that went down outranks any timecode state; the prefix numbers inputs from 1.
  if (app.sources_down[source_slot(app, input)]) {
    // Prefixed as the input's log lines are.
    return ReceptionDiagnosis{std::string(input_prefix(input == 0 ? 1 : 2)) +
                                  std::string(tr("音訊輸入停了：裝置回來就會自動重新開啟",
                                                 "Audio input stopped: it is opened again by itself once the "
                                                 "device is back")),
                              true};
  }
  const LtcInputStatus& in = input_status(status, input);
  if (in.state == LtcState::Lost) {
    const std::int64_t ms = app.settings.opts.lossTimeoutMs;
    // The lost message names the loss timeout in milliseconds and, like the stopped source,
    // carries true.
    return ReceptionDiagnosis{input == 0 ? tr_format_no_timecode_for(ms) : tr_format_ltc2_no_timecode(ms), true};
  }
  if (in.state != LtcState::Waiting) return std::nullopt;
  const AppTime now = app.now();
  // Clamped to zero if the clock reads earlier than listening_since.
  const AppClock::duration elapsed = now > app.listening_since ? now - app.listening_since : AppClock::duration(0);
  // For the first 1.5 s of waiting nothing is shown. After that, the decoder's counters explain
  // why no timecode has come.
  if (elapsed <= std::chrono::milliseconds(1500)) return std::nullopt;
  // Each counter is read on its own: they are written by the decoding
  // thread and need not come from one instant.
  const LtcCounts counts = app.ltc_stats[input] ? app.ltc_stats[input]->counts() : LtcCounts{};
  return ReceptionDiagnosis{std::string(input_status_text(counts)), false};
}

// ---- the level meter

float meter_fraction(float level) {
  // The negated test also maps NaN to 0, not only zero and negative levels.
  if (!(level > 0.0f)) return 0.0f;
  return std::min(level, 1.0f);
}

MeterTone meter_tone(float level) {
  const float x = meter_fraction(level);
  // Examples: 0.95 gives Danger, 0.7 gives Warn, and 0.6 exactly stays Live, since the thresholds
  // are strict.
  if (x <= 0.0f) return MeterTone::Empty;
  if (x > 0.9f) return MeterTone::Danger;
  if (x > 0.6f) return MeterTone::Warn;
  return MeterTone::Live;
}

// ---- the pickers

std::string device_closed_text(const AppState& app, const std::string& name) {
  // Until the device list has been read, the stored choice is all there is.
  if (app.device_list_job || (app.frame_count <= 2 && !app.wav_path)) {
    return name.empty() ? std::string(tr("系統預設", "System default")) : name;
  }
  // Once listed, a stored name missing from the list gets the not-connected suffix; an empty
  // choice names the first listed device as the system default.
  if (!name.empty()) return listed(app, name) ? name : tr_format_not_connected_suffix(name);
  if (!app.input_devices.empty()) return input_name(name, app.input_devices.front().name);
  return std::string(tr("（找不到輸入裝置）", "(no input device)"));
}

std::string device_closed_text_fitted(const AppState& app, const std::string& name, float max_width,
                                      const std::function<float(std::string_view)>& measure) {
  const std::string whole = device_closed_text(app, name);
  // When the whole text is too wide, only the device name inside the wording is shortened, so the
  // suffix or the system default words stay visible. The listing test repeats
  // device_closed_text's.
  if (measure(whole) <= max_width) return whole;
  const bool listing = app.device_list_job || (app.frame_count <= 2 && !app.wav_path);
  if (!listing && !name.empty() && !listed(app, name)) {
    return cut_inner_to_width(name, [](std::string_view n) { return tr_format_not_connected_suffix(n); }, max_width,
                              measure);
  }
  if (!listing && name.empty() && !app.input_devices.empty()) {
    return cut_inner_to_width(app.input_devices.front().name,
                              [](std::string_view n) { return tr_format_system_default_named(n); }, max_width,
                              measure);
  }
  return cut_to_width(whole, max_width, measure);
}

std::string system_default_entry_text(const AppState& app) {
  // With no devices listed, an empty name is passed to the system default wording.
  return tr_format_system_default_named(app.input_devices.empty() ? std::string() : app.input_devices.front().name);
}

std::string input_name(std::string_view choice, std::string_view device) {
  if (!choice.empty()) return std::string(choice);
  if (device.empty()) return std::string(tr("系統預設", "System default"));
  return tr_format_system_default_named(device);
}

std::string input_name(const AppState& app, std::string_view choice) {
  return input_name(choice, app.input_devices.empty() ? std::string_view() : app.input_devices.front().name);
}

std::string device_entry_text(const InputDevice& device) {
  return tr_format_device_channels(device.name, static_cast<std::int64_t>(device.channels));
}

// At least 1, so the channel picker always has an entry.
std::uint64_t ltc1_channel_count(const AppState& app) { return std::max<std::uint64_t>(input_channel_count(app), 1); }

std::uint64_t ltc2_channel_count(const AppState& app) {
  const Settings& s = app.settings;
  std::uint64_t n = 0;
  // A WAV file feeds both inputs from one source, so LTC 2 shares LTC 1's channel count, or 2
  // before the file is open. Otherwise a running input on the same or own device decides; failing
  // that, the listed device does, with 2 when unknown.
  if (app.wav_path) {
    n = app.ltc_inputs[0] ? app.ltc_inputs[0]->channels : 2;
  } else if (s.device2 == s.device && app.ltc_inputs[0]) {
    n = app.ltc_inputs[0]->channels;
  } else if (s.device2 != s.device && app.ltc_inputs[1]) {
    n = app.ltc_inputs[1]->channels;
  } else if (s.device2.empty()) {
    n = app.input_devices.empty() ? 2 : app.input_devices.front().channels;
  } else {
    const InputDevice* d = listed(app, s.device2);
    n = d ? d->channels : 2;
  }
  return std::max<std::uint64_t>(n, 1);
}

std::string channel_text(std::uint64_t channel, std::uint64_t count) {
  // Channels are shown from 1. A channel at or past `count` gets the missing text, and two
  // channels read as Left and Right.
  const auto shown = static_cast<std::int64_t>(channel + 1);
  if (channel >= count) return tr_format_channel_missing(shown);
  if (count == 2) return std::string(channel == 0 ? tr("左（1）", "Left (1)") : tr("右（2）", "Right (2)"));
  return tr_format_channel(shown);
}

bool ltc2_same_channel(const AppState& app) {
  const Settings& s = app.settings;
  // Same channel counts only when both inputs read one source: the WAV file or a shared device.
  return s.channel2 == s.channel && (app.wav_path || s.device2 == s.device);
}

std::string wav_file_name(const AppState& app) {
  if (!app.wav_path) return {};
  return utf8_of(app.wav_path->filename());
}

void ltc1_device_chosen(AppState& app) {
  // Taken before listening restarts: while listening, the count of the
  // input still running on the previous device.
  if (app.settings.channel >= input_channel_count(app)) app.settings.channel = 0;
  mark_settings_changed(app);
  restart_listening(app);
}

void input_choice_changed(AppState& app) {
  mark_settings_changed(app);
  restart_listening(app);
}

void start_device_listing(AppState& app) {
  // A WAV file stands in for the devices, so nothing is listed.
  if (app.wav_path) return;
  auto [sender, receiver] = make_channel<std::vector<InputDevice>>();
  // Without a window, the repaint does nothing.
  Repaint repaint = app.window ? app.window->repaint_handle() : Repaint([] {});
  // The job holds the service: it may outlive the application.
  spawn_job([sender = std::move(sender), repaint = std::move(repaint), capture = app.capture()]() mutable {
    list_audio_inputs_job(*capture, std::move(sender), std::move(repaint));
  });
  // Storing the receiver marks listing as running for device_closed_text and
  // device_closed_text_fitted.
  app.device_list_job = std::move(receiver);
}

bool device_list_frozen(const AppState& app) {
  for (const std::optional<AudioInput>& input : app.ltc_inputs) {
    // True as soon as any input reads from a CaptureStream; WAV-fed inputs do not count.
    if (input && std::holds_alternative<std::unique_ptr<CaptureStream>>(input->source)) return true;
  }
  return false;
}

}  // namespace orvane
