#include "worker/worker.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "i18n/messages.h"
#include "i18n/tr.h"
#include "logfile/log_file.h"
#include "platform/error_output.h"
#include "platform/file_io.h"
#include "platform/fine_timer.h"
#include "platform/name_lookup.h"
#include "platform/thread_priority.h"
#include "show/timecode.h"
#include "worker/cue_actions.h"
#include "worker/loss_actions.h"

namespace orvane {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kMaxWait{10};
constexpr std::uint32_t kMinLossTimeoutMs = 50;

// The log prefix of input 0 or 1.
std::string_view prefix_of(int input) { return input_prefix(input + 1); }

// The rate a frame change reveals: 24, 25 or 30 when `frame` is the first
// frame of the second after `previous` and `previous` was that second's last
// frame at one of those rates. Minutes and hours are not compared.
std::optional<std::uint32_t> rate_from_frames(const Timecode& previous, const Timecode& frame) {
  if (frame.frames != 0) return std::nullopt;
  if (previous.frames != 23 && previous.frames != 24 && previous.frames != 29) return std::nullopt;
  if ((previous.seconds + 1) % 60 != frame.seconds) return std::nullopt;
  return previous.frames + 1;
}

std::vector<std::string> all_playing_ids(const std::array<CueEngine, 2>& engines) {
  std::vector<std::string> ids = playing_cue_ids(engines[0]);
  std::vector<std::string> second = playing_cue_ids(engines[1]);
  ids.insert(ids.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
  return ids;
}

std::string_view clips_not_restored_text() {
  return tr("clip 沒能切回 SMPTE：UDP socket 沒開", "Clips not switched back to SMPTE: UDP socket not open");
}

}  // namespace

// ---------------------------------------------------------------- cues and options

std::pair<std::vector<Cue>, std::vector<Cue>> split_cues_by_ltc(std::vector<Cue> cues) {
  std::vector<Cue> ltc2;
  std::vector<Cue> ltc1;
  for (Cue& cue : cues) {
    if (cue_input(cue) == 1) {
      ltc2.push_back(std::move(cue));
    } else {
      ltc1.push_back(std::move(cue));
    }
  }
  return {std::move(ltc2), std::move(ltc1)};
}

Options ltc2_options(Options options) {
  options.onLossOsc.clear();
  options.onRecoverOsc.clear();
  options.lossAction = LossAction::Nothing;
  options.recoverAction = RecoverAction::Nothing;
  return options;
}

// ---------------------------------------------------------------- one pass

struct Worker::Pass {
  EngineClock::time_point time;        // origin of every delay queued in this pass
  std::vector<std::string> lines;      // engine lines, published first, never errors
  std::vector<StatusLine> pass_log;    // the worker's own lines
  bool repaint = false;                // the pass changed what the GUI shows
};

Worker::Worker(std::shared_ptr<SharedWorkerStatus> status, Options options, WorkerEnv env)
    : status_(std::move(status)), env_(std::move(env)) {
  std::vector<StatusLine> start_lines;
  if (Result<OscSocket> socket = env_.open_socket()) {
    send_.socket.emplace(std::move(socket).value());
  } else {
    start_lines.push_back(StatusLine{
        std::string(tr("無法開啟 UDP socket，OSC 送不出去", "Cannot open UDP socket; OSC cannot be sent")), true});
  }
  take_extra_targets(collect_enabled_targets(options.extraTargets), start_lines);
  if (!start_lines.empty()) {
    std::lock_guard<std::mutex> lock(status_->mutex);
    for (const StatusLine& line : start_lines) push_status_log(status_->status, line.text, line.is_error);
  }
  engines_[1] = new_cue_engine(ltc2_options(options));
  engines_[0] = new_cue_engine(std::move(options));
  send_.main_target = resolve_target("127.0.0.1", 7000);
  started_ = env_.clock();
  restore_lists_ = {std::make_shared<RestoreList>(), std::make_shared<RestoreList>()};
}

// The extra addresses are made anew from the enabled pairs. A host that is no
// IP address is left out: it is named once here, for the operator to mend,
// rather than with every message that it does not get.
void Worker::take_extra_targets(std::vector<EnabledTarget> enabled, std::vector<StatusLine>& lines) {
  send_.extra_addresses = extra_target_addresses(enabled);
  std::vector<std::string> named;
  for (const EnabledTarget& target : unaddressed_targets(enabled)) {
    if (std::find(named.begin(), named.end(), target.host) != named.end()) continue;
    named.push_back(target.host);
    lines.push_back(StatusLine{tr_format_extra_target_not_address(target.host), true});
  }
  enabled_targets_ = std::move(enabled);
}

std::chrono::nanoseconds Worker::wait_time() const {
  if (delayed_.empty()) return kMaxWait;
  const auto earliest =
      std::min_element(delayed_.begin(), delayed_.end(),
                       [](const DelayedOsc& a, const DelayedOsc& b) { return a.deadline < b.deadline; })
          ->deadline;
  const EngineClock::time_point now = env_.clock();
  if (earliest <= now) return std::chrono::nanoseconds{0};
  return std::min<std::chrono::nanoseconds>(earliest - now, kMaxWait);
}

PassContext Worker::context(int input, Pass& pass) {
  return PassContext{prefix_of(input), delayed_, pass.lines, pass.time};
}

std::uint32_t Worker::rate_in_use(int input) const {
  if (fixed_fps_) return *fixed_fps_;
  if (tracks_[input].detected_fps) return *tracks_[input].detected_fps;
  return 30;
}

std::vector<SocketAddr> Worker::all_targets() const {
  std::vector<SocketAddr> targets;
  if (send_.main_target) targets.push_back(*send_.main_target);
  targets.insert(targets.end(), send_.extra_addresses.begin(), send_.extra_addresses.end());
  return targets;
}

Worker::PassOutcome Worker::run_pass(std::optional<WorkerCommand> command) {
  Pass pass;
  pass.time = env_.clock();
  const auto since_start = std::chrono::duration_cast<milliseconds>(pass.time - started_).count();
  const std::uint64_t now_ms = since_start > 0 ? static_cast<std::uint64_t>(since_start) : 0;
  for (int i = 0; i < 2; ++i) {
    PassContext ctx = context(i, pass);
    engine_tick(engines_[i], now_ms, ctx);
  }

  if (command) {
    if (command->get_if<WorkerCommand::Stop>()) {
      const std::vector<SocketAddr> targets = all_targets();
      const RestoreCount count = restore_smpte_transport(restore_lists_, send_.socket, targets);
      if (count.kept > 0) {
        // The only line of this pass that is published: the operator must
        // learn that clips stay on Arena's timeline.
        std::lock_guard<std::mutex> lock(status_->mutex);
        push_status_log(status_->status, clips_not_restored_text(), true);
      }
      delayed_.clear();
      return PassOutcome{true, false};
    }
    handle(*command, pass);
  }

  if (listening_) {
    check_loss(0, pass);
    check_loss(1, pass);
  }
  if (!delayed_.empty()) send_due(pass);
  const bool published = publish(pass);
  return PassOutcome{false, published || pass.repaint};
}

void Worker::send_due(Pass& pass) {
  const EngineClock::time_point now = env_.clock();
  // In queue order, whatever the deadlines; later entries keep their order.
  for (const DelayedOsc& entry : delayed_) {
    if (entry.deadline <= now) send_queued_osc(send_, entry.message, now, pass.pass_log, *status_);
  }
  std::erase_if(delayed_, [now](const DelayedOsc& entry) { return entry.deadline <= now; });
}

bool Worker::publish(Pass& pass) {
  if (pass.lines.empty() && pass.pass_log.empty()) return false;
  std::lock_guard<std::mutex> lock(status_->mutex);
  for (const std::string& line : pass.lines) push_status_log(status_->status, line, false);
  for (const StatusLine& line : pass.pass_log) push_status_log(status_->status, line.text, line.is_error);
  return true;
}

void Worker::sync_deck(int input, std::optional<std::uint32_t> deck_before) {
  // Both engines drive the same Arena, whose deck is shared, and so is the
  // wait for the connects still going out on it.
  const CueEngine& engine = engines_[input];
  CueEngine& other = engines_[1 - input];
  if (engine.deck_busy_until && (!other.deck_busy_until || *other.deck_busy_until < *engine.deck_busy_until)) {
    other.deck_busy_until = engine.deck_busy_until;
  }
  if (!engine.current_deck || engine.current_deck == deck_before) return;
  if (other.current_deck == engine.current_deck) return;
  other.current_deck = engine.current_deck;
  other.early_switch.reset();
}

// ---------------------------------------------------------------- loss

void Worker::check_loss(int input, Pass& pass) {
  const InputTrack& track = tracks_[input];
  if (!track.last_receive) return;
  const auto elapsed = std::max(pass.time - *track.last_receive, EngineClock::duration::zero());
  const milliseconds timeout{std::max(engines_[input].options.lossTimeoutMs, kMinLossTimeoutMs)};
  if (elapsed <= timeout) return;
  {
    std::lock_guard<std::mutex> lock(status_->mutex);
    LtcInputStatus& state = status_->status.inputs[input];
    if (state.state != LtcState::Receiving) return;
    state.state = LtcState::Lost;
  }
  PassContext ctx = context(input, pass);
  const bool cleared = apply_loss_action(engines_[input], ctx);
  sync_deck(input, engines_[input].current_deck);
  // Decided from the show's options (engine 0) for either input; an unset
  // action never means keep playing. With Auto trigger off no clip is
  // switched: Arena is the operator's.
  const Options& show_options = engines_[0].options;
  if (show_options.lossAction == LossAction::FreePlay && show_options.armed) {
    std::string host = send_.main_target ? send_.main_target->ip_string() : std::string("127.0.0.1");
    restore_lists_[input] =
        start_keep_playing(std::move(host), all_targets(), status_, input, show_options.restPort, env_.open_socket);
  }
  if (cleared) {
    // Arena was cleared of what both engines fired: the window shows no cue
    // as playing until cues fire again.
    for (CueEngine& engine : engines_) note_arena_cleared(engine);
    std::vector<std::string> ids = all_playing_ids(engines_);
    std::lock_guard<std::mutex> lock(status_->mutex);
    status_->status.playing_ids = std::move(ids);
  }
  pass.repaint = true;
}

// ---------------------------------------------------------------- commands

void Worker::handle(WorkerCommand& command, Pass& pass) {
  if (auto* tc = command.get_if<WorkerCommand::Timecode>()) {
    on_timecode(*tc, pass);
  } else if (auto* list = command.get_if<WorkerCommand::CueList>()) {
    const ListChange change = !list->another_show ? ListChange::Edit
                              : list->cues.empty()  ? ListChange::NewShow
                                                    : ListChange::OtherShow;
    auto [ltc2, ltc1] = split_cues_by_ltc(std::move(list->cues));
    // A cue moved to the other input, and still due there, is not sent again.
    hand_over_told_layers(engines_[0], engines_[1], ltc1, ltc2);
    hand_over_told_layers(engines_[1], engines_[0], ltc2, ltc1);
    set_engine_cues(engines_[0], std::move(ltc1), change);
    set_engine_cues(engines_[1], std::move(ltc2), change);
    std::vector<std::string> ids = all_playing_ids(engines_);
    {
      std::lock_guard<std::mutex> lock(status_->mutex);
      status_->status.playing_ids = std::move(ids);
    }
    pass.repaint = true;
  } else if (auto* opts = command.get_if<WorkerCommand::Options>()) {
    std::vector<EnabledTarget> enabled = collect_enabled_targets(opts->options.extraTargets);
    if (enabled != enabled_targets_) take_extra_targets(std::move(enabled), pass.pass_log);
    // Auto trigger turned off: from now on Arena is the operator's, and a
    // keep-playing thread still reading Arena switches nothing.
    if (engines_[0].options.armed && !opts->options.armed) {
      for (const SharedRestoreList& list : restore_lists_) abandon_unswitched(*list);
    }
    const bool rearmed = !engines_[0].options.armed && opts->options.armed;
    engines_[1].options = ltc2_options(opts->options);
    engines_[0].options = std::move(opts->options);
    if (rearmed) {
      for (CueEngine& engine : engines_) note_rearmed(engine);
    }
  } else if (auto* target = command.get_if<WorkerCommand::ArenaTarget>()) {
    send_.main_target = resolve_target(target->host, target->port);
    if (!send_.main_target) {
      pass.pass_log.push_back(StatusLine{tr_format_address_not_found(target->host, target->port), true});
    }
  } else if (auto* fire = command.get_if<WorkerCommand::FireCue>()) {
    const int input = static_cast<int>(cue_input(fire->cue));
    const std::optional<std::uint32_t> deck_before = engines_[input].current_deck;
    PassContext ctx = context(input, pass);
    fire_manual_cue(engines_[input], fire->cue, tr("手動", "Manual"), ctx);
    sync_deck(input, deck_before);
  } else if (auto* listen = command.get_if<WorkerCommand::SetListening>()) {
    on_set_listening(listen->on, pass);
    pass.repaint = true;
  } else if (auto* rate = command.get_if<WorkerCommand::FrameRate>()) {
    on_frame_rate(rate->fps);
    pass.repaint = true;
  } else if (auto* names = command.get_if<WorkerCommand::DeckNames>()) {
    engines_[1].deck_names = names->names;
    engines_[0].deck_names = std::move(names->names);
  } else if (auto* log = command.get_if<WorkerCommand::Log>()) {
    pass.pass_log.push_back(StatusLine{std::move(log->text), log->is_error});
  }
}

void Worker::on_timecode(const WorkerCommand::Timecode& tc, Pass& pass) {
  if (tc.input > 1 || !listening_) return;
  const int input = static_cast<int>(tc.input);
  InputTrack& track = tracks_[input];
  CueEngine& engine = engines_[input];
  const Timecode frame{tc.hours, tc.minutes, tc.seconds, tc.frames};
  const bool drop = tc.drop_frame;
  pass.repaint = true;

  track.last_receive = pass.time;
  if (track.previous) {
    if (std::optional<std::uint32_t> rate = rate_from_frames(*track.previous, frame)) track.detected_fps = rate;
  }
  const std::uint32_t rate = rate_in_use(input);

  // A jump goes to the log file only.
  if (track.previous && frame != *track.previous && frame != tc_next_frame(*track.previous, rate, drop)) {
    std::string line(prefix_of(input));
    line += tr("時間碼跳點", "Timecode jump");
    line += ' ';
    line += format_timecode(*track.previous, drop);
    line += " → ";
    line += format_timecode(frame, drop);
    write_log_line("", line);
  }
  track.previous = frame;

  const std::optional<std::uint32_t> deck_before = engine.current_deck;
  LtcState state;
  {
    std::lock_guard<std::mutex> lock(status_->mutex);
    state = status_->status.inputs[input].state;
  }
  PassContext ctx = context(input, pass);
  // The status lock is released before the restore list is locked.
  if (state == LtcState::Lost) recovery_restore(*restore_lists_[input], ctx);

  engine.fps = rate;
  // A frame is decoded once the next one has begun: that one is shown as the current time.
  const Timecode now_frame = tc_next_frame(frame, rate, drop);
  const Timecode trigger = engine_step_time(frame, engine.options.lookaheadFrames, rate, drop);
  const bool refired = engine_on_timecode(engine, trigger, ctx);
  sync_deck(input, deck_before);
  // LTC 1's return re-fired what its loss cleared: so does LTC 2, whose
  // clips that loss cleared too.
  if (refired && input == 0) note_other_input_refired(engines_[1]);

  if (fixed_fps_ && track.detected_fps && *fixed_fps_ != *track.detected_fps) {
    const std::pair<std::uint32_t, std::uint32_t> pair{*fixed_fps_, *track.detected_fps};
    if (track.warned_mismatch != pair) {
      track.warned_mismatch = pair;
      pass.pass_log.push_back(StatusLine{tr_format_fps_mismatch(input + 1, pair.first, pair.second), true});
    }
  }

  std::vector<std::string> ids = all_playing_ids(engines_);
  std::lock_guard<std::mutex> lock(status_->mutex);
  LtcInputStatus& published = status_->status.inputs[input];
  if (published.state == LtcState::Waiting) pass.lines.push_back(tr_format_timecode_in(input + 1, format_timecode(now_frame, drop)));
  published.state = LtcState::Receiving;
  published.timecode = now_frame;
  published.drop_frame = drop;
  published.fps = fixed_fps_ ? fixed_fps_ : track.detected_fps;
  published.detected_fps = track.detected_fps;
  status_->status.playing_ids = std::move(ids);
}

void Worker::on_set_listening(bool on, Pass& pass) {
  listening_ = on;
  const std::vector<SocketAddr> targets = all_targets();
  const RestoreCount count = restore_smpte_transport(restore_lists_, send_.socket, targets);
  if (count.restored > 0) {
    pass.pass_log.push_back(StatusLine{tr_format_clips_back_to_smpte(static_cast<std::int64_t>(count.restored)), false});
  }
  if (count.kept > 0) pass.pass_log.push_back(StatusLine{std::string(clips_not_restored_text()), true});
  for (InputTrack& track : tracks_) track = InputTrack{};
  for (CueEngine& engine : engines_) {
    reset_playback(engine);
    note_listening_restarted(engine);
  }
  std::lock_guard<std::mutex> lock(status_->mutex);
  for (LtcInputStatus& input : status_->status.inputs) {
    input.timecode.reset();
    input.fps = fixed_fps_;
    input.detected_fps.reset();
    input.drop_frame = false;
    input.state = on ? LtcState::Waiting : LtcState::Off;
  }
  status_->status.playing_ids.clear();
}

void Worker::on_frame_rate(std::optional<std::uint32_t> fps) {
  fixed_fps_ = fps;
  for (InputTrack& track : tracks_) track.warned_mismatch.reset();
  std::lock_guard<std::mutex> lock(status_->mutex);
  for (int i = 0; i < 2; ++i) status_->status.inputs[i].fps = fps ? fps : tracks_[i].detected_fps;
}

// ---------------------------------------------------------------- thread

std::string_view no_priority_text() {
  return tr("系統沒有給即時優先權：電腦忙時 cue 可能會晚觸發",
            "No real-time priority from the system: cues may fire late while the computer is busy");
}

namespace {

// Waits for the next command at most until the earliest deadline. Where a
// wait with a time-out may end late, it ends a margin early and the rest
// before the deadline is slept on a timer that ends on time; a command sent
// meanwhile waits for the end of that short sleep.
RecvStatus wait_for_command(CommandReceiver& receiver, WorkerCommand& out, const Worker& worker,
                            DeadlineSleeper& sleeper) {
  const std::chrono::nanoseconds wait = worker.wait_time();
  const std::chrono::nanoseconds margin = sleeper.margin();
  if (margin == std::chrono::nanoseconds{0} || worker.delayed().empty()) return receiver.recv_for(out, wait);
  if (wait > margin) return receiver.recv_for(out, wait - margin);
  const RecvStatus got = receiver.try_recv(out);
  if (got != RecvStatus::Empty) return got;
  sleeper.sleep_for(wait);
  const RecvStatus after = receiver.try_recv(out);
  return after == RecvStatus::Empty ? RecvStatus::Timeout : after;
}

}  // namespace

void worker_loop(CommandReceiver receiver, std::shared_ptr<SharedWorkerStatus> status, Options options,
                 RepaintRequest repaint) {
  // Cues leave on time only when this loop wakes on time, also while the
  // machine is busy. The loop always blocks between passes.
  const ThreadPriority priority = raise_thread_priority();
  Worker worker(status, std::move(options));
  if (priority == ThreadPriority::Normal) {
    std::lock_guard<std::mutex> lock(status->mutex);
    push_status_log(status->status, no_priority_text(), false);
  }
  status.reset();
  // Queued messages leave at their deadlines only as far as the wait ends on
  // time: while listening the system timer runs at its finest.
  FineTimerResolution resolution;
  DeadlineSleeper sleeper;
  for (;;) {
    WorkerCommand received;
    const RecvStatus got = wait_for_command(receiver, received, worker, sleeper);
    // Every sender gone: end at once, queued messages dropped, no clip
    // switched back.
    if (got == RecvStatus::Disconnected) return;
    std::optional<WorkerCommand> command;
    if (got == RecvStatus::Value) command = std::move(received);
    const Worker::PassOutcome outcome = worker.run_pass(std::move(command));
    if (outcome.stopped) return;
    resolution.set(worker.listening());
    if (outcome.repaint && repaint) repaint();
  }
}

WorkerHandle::WorkerHandle(CommandSender sender, std::shared_ptr<SharedWorkerStatus> status, std::thread thread)
    : sender(std::move(sender)), status(std::move(status)), thread(std::move(thread)) {}

WorkerHandle& WorkerHandle::operator=(WorkerHandle&& other) noexcept {
  if (this != &other) {
    stop_worker(*this);
    sender = std::move(other.sender);
    status = std::move(other.status);
    thread = std::move(other.thread);
  }
  return *this;
}

WorkerHandle::~WorkerHandle() { stop_worker(*this); }

WorkerHandle spawn_worker(Options options, RepaintRequest repaint) {
  auto [sender, receiver] = make_command_channel();
  auto status = std::make_shared<SharedWorkerStatus>();
  std::thread thread;
  try {
    thread = std::thread([receiver = std::move(receiver), status, options = std::move(options),
                          repaint = std::move(repaint)]() mutable {
      name_this_thread("tessmar-worker");
      worker_loop(std::move(receiver), std::move(status), std::move(options), std::move(repaint));
    });
  } catch (const std::system_error& e) {
    // A broken invariant: the program cannot run a show without its worker.
    const std::string_view text = tr("無法建立背景執行緒", "Cannot create worker thread");
    write_error_text(std::string(text) + ": " + e.what() + "\n");
    std::abort();
  }
  return WorkerHandle(std::move(sender), std::move(status), std::move(thread));
}

void stop_worker(WorkerHandle& handle) {
  (void)handle.sender.send(WorkerCommand::Stop{});
  if (handle.thread.joinable()) handle.thread.join();
}

}  // namespace orvane
