#pragma once

// The worker thread "tessmar-worker": all OSC output of the show comes from
// it. It owns the UDP socket, the targets, one cue engine per timecode input
// and the queue of OSC messages with their due instants. It wakes at least
// every 10 ms, or earlier at the next due message or a command, and in each
// wake (a pass) ticks both engines, handles at most one command, checks the
// inputs for lost timecode, sends what is due and publishes its lines.
//
// The application keeps a WorkerHandle: it sends commands through `sender`
// (and hands copies of it to the timecode decoders), copies the status once
// per frame, and stops the worker by dropping the handle.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "show/cue.h"
#include "show/options.h"
#include "show/timecode.h"
#include "worker/commands.h"
#include "worker/engine.h"
#include "worker/free_play.h"
#include "worker/targets.h"

namespace orvane {

// Asks the GUI to draw a new frame; called from the worker thread.
using RepaintRequest = std::function<void()>;

// What the application keeps of the worker. Dropping it (or stop_worker)
// sends Stop and waits for the thread.
class WorkerHandle {
 public:
  WorkerHandle() = default;
  WorkerHandle(CommandSender sender, std::shared_ptr<SharedWorkerStatus> status, std::thread thread);
  WorkerHandle(WorkerHandle&&) noexcept = default;
  WorkerHandle& operator=(WorkerHandle&& other) noexcept;
  WorkerHandle(const WorkerHandle&) = delete;
  WorkerHandle& operator=(const WorkerHandle&) = delete;
  ~WorkerHandle();

  // Sends a command; false (command dropped) once the worker has ended.
  bool send(WorkerCommand command) const { return sender.send(std::move(command)); }
  // A copy of the status taken under its lock.
  WorkerStatus status_copy() const { return status->snapshot(); }

  CommandSender sender;                        // cloned for every timecode input
  std::shared_ptr<SharedWorkerStatus> status;  // shared with the worker
  std::thread thread;                          // joined by stop_worker
};

// Starts the worker thread with the show's options. Creating the thread is a
// broken invariant when it fails: the program stops with "Cannot create
// worker thread" and the system's error.
WorkerHandle spawn_worker(Options options, RepaintRequest repaint);

// Sends Stop (ignored when the worker has already ended) and waits for the
// thread. Does nothing on a handle already stopped.
void stop_worker(WorkerHandle& handle);

// The status line the worker publishes at start when the system gives its
// thread neither real-time scheduling nor a raised priority.
std::string_view no_priority_text();

// The body of the worker thread; returns when the worker ends (Stop, or every
// sender gone: then without switching clips back).
void worker_loop(CommandReceiver receiver, std::shared_ptr<SharedWorkerStatus> status, Options options,
                 RepaintRequest repaint);

// Splits a cue list by timecode input: (LTC 2 cues, the others), both in the
// given order. Only a cue whose `ltc` is 2 follows LTC 2.
std::pair<std::vector<Cue>, std::vector<Cue>> split_cues_by_ltc(std::vector<Cue> cues);

// The options the LTC 2 engine runs with: no loss or recovery action of its
// own (both set to nothing, their custom texts empty); the rest unchanged.
Options ltc2_options(Options options);

// What the worker remembers of one input.
struct InputTrack {
  std::optional<EngineClock::time_point> last_receive;  // when its last frame was taken
  std::optional<Timecode> previous;                     // the last frame, as received
  std::optional<std::uint32_t> detected_fps;            // 24, 25 or 30
  // (fixed, detected) of the last frame-rate mismatch warning.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> warned_mismatch;
};

// What the worker takes from outside; the defaults are the real clock and a
// real socket. Tests pass their own to step time by hand or to make the bind
// fail.
struct WorkerEnv {
  std::function<EngineClock::time_point()> clock = [] { return EngineClock::now(); };
  SocketOpener open_socket = default_socket_opener();
};

// The worker's state and one pass of its loop, without the thread: the loop
// waits `wait_time()` for a command and hands it (or none) to `run_pass`.
class Worker {
 public:
  Worker(std::shared_ptr<SharedWorkerStatus> status, Options options, WorkerEnv env = {});

  // How long the next wait on the command channel may last: 10 ms, or less
  // when a queued message falls due sooner (0 when one is overdue).
  std::chrono::nanoseconds wait_time() const;

  struct PassOutcome {
    bool stopped = false;  // the command was Stop: the worker ends
    bool repaint = false;  // the GUI should draw a new frame
  };
  // One pass with this pass's command, if any.
  PassOutcome run_pass(std::optional<WorkerCommand> command);

  // Read access for tests and diagnostics.
  const CueEngine& engine(int input) const { return engines_[input]; }
  const InputTrack& track(int input) const { return tracks_[input]; }
  const std::vector<DelayedOsc>& delayed() const { return delayed_; }
  const SharedRestoreList& restore_list(int input) const { return restore_lists_[input]; }
  bool has_socket() const { return send_.socket.has_value(); }
  bool listening() const { return listening_; }

 private:
  struct Pass;

  void handle(WorkerCommand& command, Pass& pass);
  void on_timecode(const WorkerCommand::Timecode& tc, Pass& pass);
  void on_set_listening(bool on, Pass& pass);
  void on_frame_rate(std::optional<std::uint32_t> fps);
  void check_loss(int input, Pass& pass);
  void send_due(Pass& pass);
  bool publish(Pass& pass);
  void sync_deck(int input, std::optional<std::uint32_t> deck_before);
  std::vector<SocketAddr> all_targets() const;
  void take_extra_targets(std::vector<EnabledTarget> enabled, std::vector<StatusLine>& lines);
  PassContext context(int input, Pass& pass);
  std::uint32_t rate_in_use(int input) const;

  std::shared_ptr<SharedWorkerStatus> status_;
  WorkerEnv env_;
  OscSendState send_;  // socket, main target, extra addresses, last error report
  std::vector<EnabledTarget> enabled_targets_;
  std::array<CueEngine, 2> engines_;
  std::vector<DelayedOsc> delayed_;
  std::array<SharedRestoreList, 2> restore_lists_;
  bool listening_ = false;
  std::optional<std::uint32_t> fixed_fps_;
  std::array<InputTrack, 2> tracks_;
  EngineClock::time_point started_;
};

}  // namespace orvane
