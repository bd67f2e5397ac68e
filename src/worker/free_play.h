#pragma once

// Keeping Arena's SMPTE clips playing while timecode is lost, and switching
// them back. When an input's timecode stops and the show's loss action is
// "keep playing", a short-lived thread "free-play" asks Arena (REST) which
// clips it plays under SMPTE control, switches those that follow the lost
// input to Arena's own timeline and records them in that input's
// RestoreList. The worker switches them back to SMPTE when the timecode
// returns, when listening is switched, and when it stops.
//
// Lock order: a RestoreList, then the status mutex, then the log file.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "arena/smpte_clips.h"
#include "osc/osc.h"
#include "platform/udp.h"
#include "util/result.h"
#include "worker/commands.h"
#include "worker/engine.h"
#include "worker/targets.h"

namespace orvane {

// The clips of one input that were switched to Timeline and not yet back,
// shared by the worker and at most one keep-playing thread.
struct RestoreList {
  std::mutex mutex;
  std::vector<arena::SmpteClipRef> clips;
  // Set when the worker has emptied the list: a keep-playing thread that
  // finds it set gives up without switching anything.
  bool cancelled = false;
};

using SharedRestoreList = std::shared_ptr<RestoreList>;

// Opens a sending socket; the keep-playing threads and the worker take one
// so that tests can make the bind fail.
using SocketOpener = std::function<Result<OscSocket>()>;
SocketOpener default_socket_opener();

// "/composition/layers/{layer}/clips/{clip}/transporttype" with one integer.
OscMessage transport_type_message(const arena::SmpteClipRef& clip, std::int32_t value);
// The transport type that puts a clip back under SMPTE: 3 for a clip that
// follows input 2, 2 for any other.
std::int32_t smpte_transport_type(const arena::SmpteClipRef& clip);

// Body of a "free-play" thread for input `input` (0 or 1; `input_number`
// is 1 or 2): reads Arena's playing SMPTE clips at host:rest_port, switches
// those of this input to Timeline (transport type 0) through a socket of its
// own, records them in `list` and publishes one status line. Gives up
// silently when the list was cancelled during the read.
void run_keep_playing(std::string host, std::vector<SocketAddr> targets, SharedRestoreList list,
                      std::shared_ptr<SharedWorkerStatus> status, int input, std::uint16_t rest_port,
                      std::uint8_t input_number, const SocketOpener& open_socket);

// Starts a "free-play" thread for input `input` with a new, empty list and
// returns that list (it replaces the worker's list of that input). When the
// thread cannot be started the list stays empty and nothing is reported.
SharedRestoreList start_keep_playing(std::string host, std::vector<SocketAddr> targets,
                                     std::shared_ptr<SharedWorkerStatus> status, int input,
                                     std::uint16_t rest_port, SocketOpener open_socket);

// On the first frame after a loss: cancels the input's list, takes its clips
// and queues their switch back to SMPTE at delay 0 (so it goes out ahead of
// the frame's cue messages); logs the number when there were any.
void recovery_restore(RestoreList& list, PassContext& context);

// Auto trigger was turned off: a keep-playing thread that has not switched
// any clip yet gives up (its list is cancelled). Clips it already switched
// stay recorded and go back to SMPTE as usual.
void abandon_unswitched(RestoreList& list);

// What restore_smpte_transport did with the recorded clips.
struct RestoreCount {
  std::uint64_t restored = 0;  // switched back (sent) and taken off the lists
  std::uint64_t kept = 0;      // left on the lists: there was no socket to send with
};

// For listening switched and for the worker's stop: cancels both lists (LTC 1,
// then LTC 2) and sends their clips back to SMPTE at once to `targets`. Without
// a socket nothing can be sent, so the clips stay recorded and are counted as
// kept.
RestoreCount restore_smpte_transport(const std::array<SharedRestoreList, 2>& lists,
                                     std::optional<OscSocket>& socket, std::span<const SocketAddr> targets);

}  // namespace orvane
