#pragma once

// What the rest of the program exchanges with the worker thread: the commands
// sent over its channel (many senders, one receiver, unbounded; a send never
// waits) and the status the worker publishes behind one mutex.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ltc/frame.h"
#include "show/cue.h"
#include "show/options.h"
#include "show/timecode.h"
#include "util/channel.h"

namespace orvane {

// One message on the worker's command channel; moved in whole, owned by the
// worker once received. Build one from any variant struct:
//   sender.send(WorkerCommand::Log{"text", false});
struct WorkerCommand {
  // One accepted LTC frame, sent by a decoder (through timecode_sink).
  // `input` 0 = LTC 1, 1 = LTC 2; any other input is ignored by the worker.
  using Timecode = LtcFrame;
  // The show's whole cue list, in table order. `another_show` when it is
  // the list of another show than the one before (a project opened, a new
  // project), not a change of the show's own list.
  struct CueList {
    std::vector<Cue> cues;
    bool another_show = false;
  };
  // The show's whole options record.
  struct Options {
    ::orvane::Options options;
  };
  // The main Arena machine (the settings' host and OSC port).
  struct ArenaTarget {
    std::string host;
    std::uint16_t port = 0;
  };
  // A cue fired by hand, a full copy.
  struct FireCue {
    Cue cue;
  };
  // Listening switched on (true) or off.
  struct SetListening {
    bool on = false;
  };
  // 24, 25 or 30 for a fixed rate; none for automatic detection.
  struct FrameRate {
    std::optional<std::uint32_t> fps;
  };
  // Arena's deck names with their numbers.
  struct DeckNames {
    std::unordered_map<std::string, std::uint32_t> names;
  };
  // A status line for the status log and the log file.
  struct Log {
    std::string text;
    bool is_error = false;
  };
  // Switch the clips back to SMPTE and end the worker.
  struct Stop {};

  // The ten variants, in this order.
  using Variant = std::variant<Timecode, CueList, Options, ArenaTarget, FireCue, SetListening, FrameRate,
                               DeckNames, Log, Stop>;
  Variant value;

  WorkerCommand() : value(Stop{}) {}
  template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T&&> &&
                                              !std::is_same_v<std::decay_t<T>, WorkerCommand>>>
  WorkerCommand(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit on purpose

  // The payload when the command is of kind T, else null.
  template <class T>
  T* get_if() {
    return std::get_if<T>(&value);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }
};

// The command channel: senders are copied freely (GUI, decoders); the worker
// holds the one receiver. A send fails only when the worker has ended; every
// sender ignores that and drops the command.
using CommandSender = Sender<WorkerCommand>;
using CommandReceiver = Receiver<WorkerCommand>;
inline std::pair<CommandSender, CommandReceiver> make_command_channel() { return make_channel<WorkerCommand>(); }

// A decoder's sink that sends every frame on `sender` as
// WorkerCommand::Timecode; once the worker has ended, frames are dropped.
LtcSink timecode_sink(CommandSender sender);

// State of one timecode input.
enum class LtcState : std::uint8_t {
  Off = 0,        // not listening
  Waiting = 1,    // listening, no frame yet
  Receiving = 2,
  Lost = 3,       // frames stopped for longer than the loss timeout
};

// The published state of one timecode input.
struct LtcInputStatus {
  std::optional<Timecode> timecode;          // the last frame advanced by one
  std::optional<std::uint32_t> fps;          // fixed rate when set, else the detected one
  std::optional<std::uint32_t> detected_fps;  // rate detected from this input
  bool drop_frame = false;                   // flag of the last received frame
  LtcState state = LtcState::Off;

  bool operator==(const LtcInputStatus&) const = default;
};

// One status-log line.
struct LogEntry {
  std::string time;  // local time "HH:MM:SS" when it was published
  std::string text;  // already in the UI language
  bool is_error = false;

  bool operator==(const LogEntry&) const = default;
};

// A status line waiting to be published (text and error flag), as the
// worker collects them during a pass.
struct StatusLine {
  std::string text;
  bool is_error = false;

  bool operator==(const StatusLine&) const = default;
};

// Status-log lines kept for the GUI.
inline constexpr std::size_t kStatusLogCapacity = 200;

// What the worker shares with the GUI.
struct WorkerStatus {
  std::vector<std::string> playing_ids;        // LTC 1 engine's, then LTC 2 engine's
  std::deque<LogEntry> log;                    // newest first, at most kStatusLogCapacity
  std::array<LtcInputStatus, 2> inputs{};      // index 0 LTC 1, 1 LTC 2
  std::uint64_t sent_count = 0;                // queued messages that reached every target
};

// WorkerStatus behind its mutex, shared (through a shared_ptr) by the worker,
// the GUI and the keep-playing threads. Hold the mutex only briefly; the only
// lock that may be taken while holding it is the log file's.
struct SharedWorkerStatus {
  mutable std::mutex mutex;
  WorkerStatus status;

  // A copy taken under the lock (the GUI's once-per-frame read).
  WorkerStatus snapshot() const {
    std::lock_guard<std::mutex> lock(mutex);
    return status;
  }
};

// Publishes one status line; the caller holds the status mutex. Writes it to
// the log file (tag "ERR" for errors, empty otherwise), then puts it at the
// front of the ring with the local time "HH:MM:SS", dropping the oldest
// lines beyond kStatusLogCapacity.
void push_status_log(WorkerStatus& status, std::string_view text, bool is_error);

}  // namespace orvane
