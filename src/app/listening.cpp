#include "app/app_state.h"
#include "i18n/messages.h"
#include "audio/wav.h"

namespace orvane {
namespace {

CommandSender worker_sender(const AppState& app) { return app.worker ? app.worker->sender : CommandSender(); }

Result<AudioInput> open_device(AppState& app, const std::string& device, std::vector<LtcInput> requests,
                               double rate) {
  return open_audio_input(*app.capture(), device, std::move(requests), rate, worker_sender(app));
}

}  // namespace

bool is_listening(const AppState& app) { return app.ltc_inputs[0].has_value(); }

void start_listening(AppState& app) {
  app.listening_since = app.now();
  const bool was_listening = app.ltc_inputs[0].has_value();
  app.ltc_inputs[0].reset();
  app.ltc_inputs[1].reset();
  app.ltc_stats = {std::make_shared<LtcStats>(), std::make_shared<LtcStats>()};

  const Settings& s = app.settings;
  const double rate = fixed_frame_rate(s.fps).value_or(30);
  std::vector<LtcInput> requests = {LtcInput{app.ltc_stats[0], s.channel, 0}};
  bool ltc2_shared = false;
  bool ltc2_own = false;
  if (s.ltc2) {
    if (app.wav_path || s.device2 == s.device) {
      requests.push_back(LtcInput{app.ltc_stats[1], s.channel2, 1});
      ltc2_shared = true;
    } else {
      ltc2_own = true;
    }
  }

  Result<AudioInput> first = app.wav_path ? start_wav_source(*app.wav_path, std::move(requests), rate, worker_sender(app))
                                          : open_device(app, s.device, std::move(requests), rate);
  if (!first) {
    if (was_listening) send_to_worker(app, WorkerCommand::SetListening{false});
    log_status(app, tr_format_audio_open_failed(first.error()), true);
    return;
  }
  std::string message = tr_format_listening(first->name, first->sample_rate, static_cast<std::int64_t>(first->channels),
                                            static_cast<std::int64_t>(s.channel) + 1);
  if (ltc2_shared) message += tr_format_ltc2_channel(static_cast<std::int64_t>(s.channel2) + 1);
  app.ltc_inputs[0].emplace(std::move(*first));

  if (ltc2_own) {
    Result<AudioInput> second =
        open_device(app, s.device2, {LtcInput{app.ltc_stats[1], s.channel2, 1}}, rate);
    if (second) {
      message += tr_format_listening_ltc2(second->name, static_cast<std::int64_t>(s.channel2) + 1);
      app.ltc_inputs[1].emplace(std::move(*second));
    } else {
      log_status(app, tr_format_ltc2_audio_failed(second.error()), true);
    }
  }

  send_to_worker(app, WorkerCommand::SetListening{true});
  start_deck_list_read(app, false);
  log_status(app, std::move(message), false);
}

void stop_listening(AppState& app) {
  app.ltc_inputs[0].reset();
  app.ltc_inputs[1].reset();
  send_to_worker(app, WorkerCommand::SetListening{false});
  log_status(app, std::string(tr("已停止監聽", "Stopped listening")), false);
}

void restart_listening(AppState& app) {
  if (!app.ltc_inputs[0]) return;
  if (app.worker && app.worker->status) {
    // The copy stands in for the inputs while the new sources come up.
    app.restart_status = RestartHold{app.now(), app.worker->status->snapshot()};
  }
  start_listening(app);
}

void refresh_input_devices(AppState& app) {
  if (app.wav_path) return;
  app.input_devices = list_input_devices(*app.capture());
}

std::uint64_t input_channel_count(const AppState& app) {
  if (app.ltc_inputs[0]) return app.ltc_inputs[0]->channels;
  if (app.wav_path) return 2;
  if (app.settings.device.empty()) return app.input_devices.empty() ? 2 : app.input_devices.front().channels;
  for (const InputDevice& d : app.input_devices) {
    if (d.name == app.settings.device) return d.channels;
  }
  return 2;
}

}  // namespace orvane
