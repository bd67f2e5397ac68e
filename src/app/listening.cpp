#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "app/app_state.h"
#include "app/handoff.h"
#include "app/input_view.h"
#include "audio/wav.h"
#include "i18n/messages.h"
#include "i18n/tr.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;

// How long the window waits for the audio service to open or close sources
// before it goes on without them.
constexpr milliseconds kAudioServiceWait{2000};
constexpr std::int64_t kAudioServiceWaitSeconds = 2;
// How often a source that stopped by itself is tried again.
constexpr milliseconds kReopenPause{1000};

CommandSender worker_sender(const AppState& app) { return app.worker ? app.worker->sender : CommandSender(); }

// One source to open: its device and what to decode from it.
struct SourcePlan {
  std::string device;
  std::vector<LtcInput> requests;
};

// The sources the settings ask for: the first one carries LTC 1, and LTC 2
// when the two share it (a WAV file, or the same device); the second one is
// LTC 2 on its own device.
std::array<std::optional<SourcePlan>, 2> source_plans(const AppState& app) {
  const Settings& s = app.settings;
  std::array<std::optional<SourcePlan>, 2> plans;
  plans[0] = SourcePlan{s.device, {LtcInput{app.ltc_stats[0], s.channel, 0}}};
  if (s.ltc2) {
    const LtcInput ltc2{app.ltc_stats[1], s.channel2, 1};
    if (app.wav_path || s.device2 == s.device) {
      plans[0]->requests.push_back(ltc2);
    } else {
      plans[1] = SourcePlan{s.device2, {ltc2}};
    }
  }
  return plans;
}

double nominal_rate(const AppState& app) { return fixed_frame_rate(app.settings.fps).value_or(30); }

// The prefix of a source's lines: "LTC 2 · " for LTC 2 on its own device.
int source_prefix(std::size_t slot) { return slot == 1 ? 2 : 1; }

// The jobs that use the audio library on threads of their own, counted from
// before each starts until it ends: the program's end waits for them (a
// bounded time), as one still inside the library when the library ends
// could meet its end.
struct AudioJobs {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
  // A wait of the window for the audio service ran out, and no job has
  // ended since: the service does not answer, and the program's end does not
  // wait for it again.
  bool silent = false;
  // When a wait of the window for the audio service last ran out. The
  // window's waits do not add up: a quit asked for while the window waited
  // is taken up once that wait is over, and ends within it, so the
  // program's end does not wait again for as long after it.
  std::optional<std::chrono::steady_clock::time_point> gave_up_at;
};

AudioJobs& audio_jobs() {
  static auto* jobs = new AudioJobs;  // never destroyed: a job may outlive the program's end
  return *jobs;
}

void note_service_silent() {
  std::lock_guard<std::mutex> lock(audio_jobs().mutex);
  audio_jobs().silent = true;
  audio_jobs().gave_up_at = std::chrono::steady_clock::now();
}

// Counts one job for as long as it lives; the job holds it. A job that ends
// has had its answers from the library: the service answers again.
struct AudioJob {
  AudioJob() {
    std::lock_guard<std::mutex> lock(audio_jobs().mutex);
    ++audio_jobs().running;
  }
  ~AudioJob() {
    std::lock_guard<std::mutex> lock(audio_jobs().mutex);
    --audio_jobs().running;
    audio_jobs().silent = false;
    audio_jobs().ended.notify_all();
  }
  AudioJob(const AudioJob&) = delete;
  AudioJob& operator=(const AudioJob&) = delete;
};

void spawn_audio_job(std::function<void()> body) {
  spawn_job([job = std::make_shared<AudioJob>(), body = std::move(body)] { body(); });
}

// A source to release, with the prefix of its slot's lines.
struct Releasing {
  AudioInput input;
  int prefix = 1;
};

// A source whose stream was left to the audio service: how its lines name it.
struct LeftSource {
  int prefix = 1;
  std::string name;
};

std::vector<Releasing> just(AudioInput input, int prefix) {
  std::vector<Releasing> one;
  one.push_back(Releasing{std::move(input), prefix});
  return one;
}

// Stops and releases `sources`, in order, on a job thread, waiting for that
// at most `wait`; returns those the audio service held longer. What has not
// let go by then is left to that thread and never waited for again (but
// for the bounded wait at the program's end): a stream the service holds
// for good holds up that thread alone, and its capture thread, which may
// spin inside the library, is lowered so that it takes no time the show
// needs. WAV feeders stop at once and are stopped here.
std::vector<LeftSource> release_within(std::vector<Releasing> sources, milliseconds wait) {
  std::vector<LeftSource> names;
  std::vector<std::shared_ptr<StreamWatch>> watches;
  bool capture = false;
  for (Releasing& s : sources) {
    // What they deliver from here on, whenever the service lets them stop,
    // reaches neither the decoders, the meter nor the worker.
    s.input.take_no_more();
    names.push_back(LeftSource{s.prefix, s.input.name});
    watches.push_back(s.input.watch);
    capture = capture || s.input.watch != nullptr;
  }
  if (!capture) return {};
  struct Progress {
    std::mutex mutex;
    std::condition_variable moved;
    std::size_t released = 0;
  };
  auto progress = std::make_shared<Progress>();
  auto held = std::make_shared<std::vector<Releasing>>(std::move(sources));
  spawn_audio_job([held, progress] {
    for (Releasing& s : *held) {
      { const AudioInput gone = std::move(s.input); }
      std::lock_guard<std::mutex> lock(progress->mutex);
      ++progress->released;
      progress->moved.notify_all();
    }
  });
  if (wait <= milliseconds(0)) return {};
  std::size_t released = 0;
  {
    std::unique_lock<std::mutex> lock(progress->mutex);
    progress->moved.wait_for(lock, wait, [&] { return progress->released == names.size(); });
    released = progress->released;
  }
  if (released == names.size()) return {};
  std::vector<LeftSource> left;
  for (std::size_t k = released; k < names.size(); ++k) {
    if (!watches[k]) continue;
    watches[k]->left_to_service();
    left.push_back(std::move(names[k]));
  }
  return left;
}

void release_later(AudioInput input) { (void)release_within(just(std::move(input), 1), milliseconds(0)); }

// Says each source whose stream is left to the audio service.
void say_left(const CommandSender& sender, const std::vector<LeftSource>& left, bool listening_goes_on) {
  for (const LeftSource& s : left) {
    (void)sender.send(WorkerCommand::Log{
        tr_format_audio_left(s.prefix, s.name, kAudioServiceWaitSeconds, listening_goes_on), true});
  }
}

// Releases `sources` from a job thread, which goes on after the bounded wait
// at most; returns those the audio service had not let go by then.
std::vector<LeftSource> release_in_job(std::vector<Releasing> sources) {
  if (sources.empty()) return {};
  return release_within(std::move(sources), kAudioServiceWait);
}

// New counters, and so a new level meter, for the sources opened next:
// a source released unused feeds the ones it was given, which nothing reads.
void fresh_stats(AppState& app) { app.ltc_stats = {std::make_shared<LtcStats>(), std::make_shared<LtcStats>()}; }

// The running sources taken out, each with its slot's prefix.
std::vector<Releasing> take_inputs(AppState& app) {
  std::vector<Releasing> out;
  for (std::size_t slot = 0; slot < app.ltc_inputs.size(); ++slot) {
    if (app.ltc_inputs[slot]) out.push_back(Releasing{std::move(*app.ltc_inputs[slot]), source_prefix(slot)});
    app.ltc_inputs[slot].reset();
  }
  return out;
}

// Gives up opening the sources that stopped.
void give_up_reopening(AppState& app) {
  for (std::optional<SourceDown>& down : app.sources_down) {
    if (!down) continue;
    if (std::optional<AudioInput> late = down->reopened->abandon()) release_later(std::move(*late));
    down.reset();
  }
}

// What the job of a start opens: the first source, and LTC 2's own.
struct Opened {
  std::optional<Result<AudioInput>> first;
  std::optional<Result<AudioInput>> second;

  // The sources that opened, taken out.
  std::vector<Releasing> take() {
    std::vector<Releasing> out;
    int prefix = 1;
    for (std::optional<Result<AudioInput>>* r : {&first, &second}) {
      if (*r && **r) out.push_back(Releasing{std::move((*r)->value()), prefix});
      prefix = 2;
    }
    return out;
  }
};

// Opens the source of `plan` held, named as the lists name its choice.
Result<AudioInput> open_source(CaptureService& service, const SourcePlan& plan, double rate,
                               const CommandSender& sender) {
  Result<AudioInput> opened = open_audio_input(service, plan.device, plan.requests, rate, sender, true);
  if (opened) opened->name = input_name(plan.device, opened->name);
  return opened;
}

// Opens the new sources held while the ones they replace still run; the
// caller releases those once the new ones are handed over. A sound server
// lets a capture source idle in long blocks (up to 2 s) while no stream
// reads it, and a stream that comes just after the last one left waits for
// the end of such a block before its first audio: a change made this way
// never leaves the source unread. A device that opens only once (a bare
// hardware device) opens after its old stream has closed, or the bounded
// wait for that has passed.
Opened open_in_place_of(CaptureService& service, const std::array<std::optional<SourcePlan>, 2>& plans, double rate,
                        const CommandSender& sender, std::vector<Releasing>& old, std::vector<LeftSource>& left) {
  auto open = [&](const SourcePlan& plan) { return open_source(service, plan, rate, sender); };
  auto release_old = [&] {
    for (LeftSource& s : release_in_job(std::exchange(old, {}))) left.push_back(std::move(s));
  };
  Opened out;
  out.first = open(*plans[0]);
  if (!*out.first && !old.empty()) {
    release_old();
    out.first = open(*plans[0]);
  }
  if (*out.first && plans[1]) {
    out.second = open(*plans[1]);
    if (!*out.second && !old.empty()) {
      release_old();
      out.second = open(*plans[1]);
    }
  }
  return out;
}

// The body of the job that takes up a source that stopped: the stopped
// stream is released first (the audio library reads its device list again
// once no stream is open), then the device is opened once a second until
// it delivers audio, or the GUI gives up. A stream the audio service does
// not let go is left behind after the bounded wait.
void reopen_job(std::vector<Releasing>& stopped, CaptureService& service, const SourcePlan& plan, int prefix,
                double rate, const CommandSender& sender, Handoff<AudioInput>& handoff) {
  // Listening goes on while the GUI waits for the source.
  const auto release = [&](std::vector<Releasing> sources) {
    const std::vector<LeftSource> left = release_in_job(std::move(sources));
    say_left(sender, left, !handoff.abandoned_within(milliseconds(0)));
  };
  release(std::move(stopped));
  const bool wait_for_audio = service.silence_limit().has_value();
  for (;;) {
    Result<AudioInput> opened = open_source(service, plan, rate, sender);
    if (opened) {
      // It counts as back once audio comes; one that stays silent is
      // released and tried again.
      while (wait_for_audio && !opened->delivered() && !opened->stopped_reason(StreamWatch::Clock::now())) {
        if (handoff.abandoned_within(milliseconds(20))) return;
      }
      if (!wait_for_audio || (opened->delivered() && !opened->stopped_reason(StreamWatch::Clock::now()))) {
        (void)handoff.give(opened.value());
        return;
      }
      release(just(std::move(opened.value()), prefix));
    }
    if (handoff.abandoned_within(kReopenPause)) return;
  }
}

// Marks the source of `slot` as stopped, and hands `stopped` (its stream,
// when it ran) to a job that releases it and opens the source the settings
// ask for again, until it delivers audio.
void reopen_later(AppState& app, std::size_t slot, std::string name, std::vector<Releasing> stopped) {
  const std::optional<SourcePlan> plan = source_plans(app)[slot];
  auto handoff = std::make_shared<Handoff<AudioInput>>();
  app.sources_down[slot] = SourceDown{std::move(name), handoff};
  if (!plan) {
    (void)release_within(std::move(stopped), milliseconds(0));
    return;
  }
  auto held = std::make_shared<std::vector<Releasing>>(std::move(stopped));
  spawn_audio_job([held, handoff, plan = *plan, prefix = source_prefix(slot), rate = nominal_rate(app),
                   service = app.capture(), sender = worker_sender(app)] {
    reopen_job(*held, *service, plan, prefix, rate, sender, *handoff);
  });
}

// A change made while a source was stopped: the source of `slot` that the
// new choice cannot open yet (for `why`) stays stopped and is opened by
// itself later, as the stopped source would have been.
void keep_stopped(AppState& app, std::size_t slot, std::optional<std::string> why) {
  const std::optional<SourcePlan> plan = source_plans(app)[slot];
  if (!plan) return;
  std::string name = input_name(app, plan->device);
  if (why) log_status(app, tr_format_audio_input_not_yet(source_prefix(slot), name, *why), true);
  reopen_later(app, slot, std::move(name), {});
}

}  // namespace

bool is_listening(const AppState& app) { return app.ltc_inputs[0].has_value() || app.sources_down[0].has_value(); }

void start_listening(AppState& app) {
  app.listening_since = app.now();
  const bool was_listening = is_listening(app);
  // A change made while a source is stopped, its device or the audio
  // service away: listening goes on, and what the new choice cannot open
  // yet stays stopped and is opened by itself once it can be. So too when
  // the service stops answering under a change made while listening.
  const bool while_stopped = app.sources_down[0].has_value() || app.sources_down[1].has_value();
  give_up_reopening(app);
  std::vector<Releasing> old = take_inputs(app);
  fresh_stats(app);

  const Settings& s = app.settings;
  const double rate = nominal_rate(app);
  std::array<std::optional<SourcePlan>, 2> plans = source_plans(app);
  const bool ltc2_shared = plans[0]->requests.size() > 1;

  Opened opened;
  if (app.wav_path) {
    old.clear();
    opened.first = start_wav_source(*app.wav_path, std::move(plans[0]->requests), rate, worker_sender(app));
  } else {
    // The old sources feed the worker until the job has opened the new
    // ones, and nothing after: the worker hears of the new ones next. The
    // job releases them once it has handed the new ones over, so that a
    // stream the audio service does not let go holds up nothing else.
    std::vector<std::shared_ptr<StreamWatch>> old_watches;
    for (const Releasing& r : old) old_watches.push_back(r.input.watch);
    auto replaced = std::make_shared<std::vector<Releasing>>(std::move(old));
    auto handoff = std::make_shared<Handoff<Opened>>();
    spawn_audio_job([handoff, replaced, plans, rate, while_stopped, was_listening, service = app.capture(),
                     sender = worker_sender(app)] {
      std::vector<LeftSource> left;
      Opened result = open_in_place_of(*service, plans, rate, sender, *replaced, left);
      for (Releasing& r : *replaced) r.input.take_no_more();
      std::vector<Releasing> leftovers = std::move(*replaced);
      const bool first_opened = *result.first && result.first->ok();
      // As the window takes it: listening goes on with the new choice, or
      // with what it cannot open yet while a source was stopped; and, when
      // the window went on without the service, as it was.
      bool listening_goes_on = while_stopped;
      if (handoff->give(result)) {
        listening_goes_on = listening_goes_on || first_opened;
      } else {
        listening_goes_on = listening_goes_on || was_listening;
        // The window went on without them.
        for (Releasing& r : result.take()) leftovers.push_back(std::move(r));
      }
      for (LeftSource& s : release_in_job(std::move(leftovers))) left.push_back(std::move(s));
      say_left(sender, left, listening_goes_on);
    });
    std::optional<Opened> result = handoff->take_within(kAudioServiceWait);
    if (!result) result = handoff->abandon();
    if (!result) {
      note_service_silent();
      for (const std::shared_ptr<StreamWatch>& watch : old_watches) {
        if (watch) watch->ended.store(true);
      }
      // What the service opens after all is released unused.
      fresh_stats(app);
      const std::string why = tr_format_audio_service_silent(kAudioServiceWaitSeconds);
      if (was_listening || while_stopped) {
        // A change made while listening: a service that does not answer
        // ends nothing. Its old sources, which the service holds as well,
        // no longer feed the worker, and what the new choice cannot open
        // yet is opened by itself once the service answers, as after a
        // change made while a source was stopped.
        for (std::size_t slot = 0; slot < plans.size(); ++slot) keep_stopped(app, slot, why);
        return;
      }
      log_status(app, tr_format_audio_open_failed(why), true);
      return;
    }
    opened = std::move(*result);
  }

  Result<AudioInput>& first = *opened.first;
  if (!first) {
    if (while_stopped && !app.wav_path) {
      // The worker still listens, its inputs lost: timecode that comes once
      // the new choice opens is a return.
      keep_stopped(app, 0, first.error());
      keep_stopped(app, 1, std::nullopt);
      return;
    }
    if (was_listening) send_to_worker(app, WorkerCommand::SetListening{false});
    log_status(app, tr_format_audio_open_failed(first.error()), true);
    return;
  }
  std::string message = tr_format_listening(first->name, first->sample_rate, static_cast<std::int64_t>(first->channels),
                                            static_cast<std::int64_t>(s.channel) + 1);
  if (ltc2_shared) message += tr_format_ltc2_channel(static_cast<std::int64_t>(s.channel2) + 1);
  app.ltc_inputs[0].emplace(std::move(first.value()));

  if (opened.second) {
    Result<AudioInput>& second = *opened.second;
    if (second) {
      message += tr_format_listening_ltc2(second->name, static_cast<std::int64_t>(s.channel2) + 1);
      app.ltc_inputs[1].emplace(std::move(second.value()));
    } else if (while_stopped) {
      keep_stopped(app, 1, second.error());
    } else {
      log_status(app, tr_format_ltc2_audio_failed(second.error()), true);
    }
  }

  send_to_worker(app, WorkerCommand::SetListening{true});
  // The new sources' frames go to the worker only after it has been told,
  // so none of them counts in the listening that ends here.
  for (std::optional<AudioInput>& input : app.ltc_inputs) {
    if (input) input->pass_timecode(true);
  }
  start_deck_list_read(app, false);
  // The service answers: the device lists, read perhaps while it was away
  // (before listening started, or while a source was stopped), are read
  // again. A change made while everything runs needs no new list.
  if (!was_listening || while_stopped) start_device_listing(app);
  log_status(app, std::move(message), false);
}

void stop_listening(AppState& app) {
  give_up_reopening(app);
  fresh_stats(app);
  const std::vector<LeftSource> left = release_within(take_inputs(app), kAudioServiceWait);
  if (!left.empty()) note_service_silent();
  say_left(worker_sender(app), left, false);
  send_to_worker(app, WorkerCommand::SetListening{false});
  log_status(app, std::string(tr("已停止監聽", "Stopped listening")), false);
}

void close_audio_sources(AppState& app) {
  // Every job still inside the audio library is waited for, the whole at
  // most the bounded wait; none once the service was found not answering,
  // nor within the bounded wait after the window last gave up on it.
  const auto now = std::chrono::steady_clock::now();
  const auto deadline = now + kAudioServiceWait;
  give_up_reopening(app);
  (void)release_within(take_inputs(app), milliseconds(0));
  std::unique_lock<std::mutex> lock(audio_jobs().mutex);
  if (audio_jobs().gave_up_at && now - *audio_jobs().gave_up_at < kAudioServiceWait) return;
  (void)audio_jobs().ended.wait_until(lock, deadline,
                                      [] { return audio_jobs().running == 0 || audio_jobs().silent; });
}

bool audio_jobs_end_within(milliseconds wait) {
  std::unique_lock<std::mutex> lock(audio_jobs().mutex);
  return audio_jobs().ended.wait_for(lock, wait, [] { return audio_jobs().running == 0; });
}

void restart_listening(AppState& app) {
  if (!is_listening(app)) return;
  if (app.worker && app.worker->status) {
    // The copy stands in for the inputs while the new sources come up.
    app.restart_status = RestartHold{app.now(), app.worker->status->snapshot()};
  }
  start_listening(app);
}

void watch_audio_sources(AppState& app) {
  const StreamWatch::Clock::time_point now = StreamWatch::Clock::now();
  for (std::size_t slot = 0; slot < app.ltc_inputs.size(); ++slot) {
    if (app.sources_down[slot]) {
      std::optional<AudioInput> back = app.sources_down[slot]->reopened->try_take();
      if (!back) continue;
      // The worker still listens: timecode that comes now is a return, and
      // the recovery action runs as for any other.
      back->pass_timecode(true);
      log_status(app, tr_format_audio_input_back(source_prefix(slot), back->name), false);
      app.ltc_inputs[slot].emplace(std::move(*back));
      app.sources_down[slot].reset();
      // The lists, read perhaps while it was away, follow the service.
      start_device_listing(app);
      continue;
    }
    if (!app.ltc_inputs[slot]) continue;
    const std::optional<std::string> reason = app.ltc_inputs[slot]->stopped_reason(now);
    if (!reason) continue;

    AudioInput input = std::move(*app.ltc_inputs[slot]);
    app.ltc_inputs[slot].reset();
    input.pass_timecode(false);
    log_status(app, tr_format_audio_input_stopped(source_prefix(slot), input.name, *reason), true);
    std::string name = input.name;
    reopen_later(app, slot, std::move(name), just(std::move(input), source_prefix(slot)));
  }
}

void refresh_input_devices(AppState& app) {
  if (app.wav_path) return;
  app.input_devices = list_input_devices(*app.capture());
}

void list_input_devices_within(AppState& app) {
  if (app.wav_path) return;
  start_device_listing(app);
  std::vector<InputDevice> devices;
  if (app.device_list_job->recv_for(devices, kAudioServiceWait) == RecvStatus::Value) {
    app.input_devices = std::move(devices);
    app.device_list_job.reset();
  } else {
    note_service_silent();
  }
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
