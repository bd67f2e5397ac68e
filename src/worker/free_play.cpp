#include "worker/free_play.h"

#include <system_error>
#include <thread>
#include <utility>

#include "arena/arena.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "platform/file_io.h"

namespace orvane {

SocketOpener default_socket_opener() {
  return [] { return OscSocket::open(); };
}

OscMessage transport_type_message(const arena::SmpteClipRef& clip, std::int32_t value) {
  return OscMessage{arena::transporttype_address(clip.layer, clip.clip), {OscArg::Int(value)}};
}

std::int32_t smpte_transport_type(const arena::SmpteClipRef& clip) { return clip.ltc == 2 ? 3 : 2; }

void run_keep_playing(std::string host, std::vector<SocketAddr> targets, SharedRestoreList list,
                      std::shared_ptr<SharedWorkerStatus> status, int input, std::uint16_t rest_port,
                      std::uint8_t input_number, const SocketOpener& open_socket) {
  (void)input;  // the input number carries the same information for the texts
  // The read may take seconds; the list is not locked during it, so a
  // returning timecode is handled at once and cancels what follows.
  Result<std::vector<arena::SmpteClipRef>> read = arena::fetch_connected_smpte_clips(host, rest_port);

  // Held until the end, so the worker's switch back sees either a cancelled
  // read or the complete set of switched clips.
  std::lock_guard<std::mutex> list_lock(list->mutex);
  if (list->cancelled) return;

  if (!read) {
    std::lock_guard<std::mutex> status_lock(status->mutex);
    push_status_log(status->status, tr_format_keep_playing_read_failed(input_number, read.error()), true);
    return;
  }

  std::vector<arena::SmpteClipRef> kept;
  for (const arena::SmpteClipRef& clip : read.value()) {
    if (clip.ltc == input_number) kept.push_back(clip);
  }

  bool switched = false;
  if (Result<OscSocket> socket = open_socket()) {
    for (const arena::SmpteClipRef& clip : kept) send_osc_to_targets(*socket, targets, transport_type_message(clip, 0));
    switched = true;
  }
  // Recorded even when nothing could be sent: switching a clip back that is
  // still under SMPTE does no harm.
  list->clips = kept;

  std::lock_guard<std::mutex> status_lock(status->mutex);
  if (switched) {
    push_status_log(status->status,
                    tr_format_keep_playing_switched(input_number, static_cast<std::int64_t>(kept.size())), false);
  } else {
    std::string line(input_prefix(input_number));
    line += tr("繼續播放：無法開啟 UDP socket，clip 沒有改用 Timeline",
               "Keep playing: cannot open UDP socket; no clip switched to Timeline");
    push_status_log(status->status, line, true);
  }
}

SharedRestoreList start_keep_playing(std::string host, std::vector<SocketAddr> targets,
                                     std::shared_ptr<SharedWorkerStatus> status, int input,
                                     std::uint16_t rest_port, SocketOpener open_socket) {
  auto list = std::make_shared<RestoreList>();
  try {
    std::thread thread([host = std::move(host), targets = std::move(targets), list, status = std::move(status), input,
                        rest_port, open_socket = std::move(open_socket)]() mutable {
      name_this_thread("free-play");
      run_keep_playing(std::move(host), std::move(targets), std::move(list), std::move(status), input, rest_port,
                       static_cast<std::uint8_t>(input + 1), open_socket);
    });
    // Nothing waits for it: it ends by itself after one read and keeps its
    // own references to the list and the status.
    thread.detach();
  } catch (const std::system_error&) {
    // Not started: the new list stays empty, nothing is reported.
  }
  return list;
}

void abandon_unswitched(RestoreList& list) {
  std::lock_guard<std::mutex> lock(list.mutex);
  if (list.clips.empty()) list.cancelled = true;
}

void recovery_restore(RestoreList& list, PassContext& context) {
  std::lock_guard<std::mutex> lock(list.mutex);
  list.cancelled = true;
  const std::vector<arena::SmpteClipRef> clips = std::exchange(list.clips, {});
  for (const arena::SmpteClipRef& clip : clips) {
    schedule_delayed(context, transport_type_message(clip, smpte_transport_type(clip)), 0);
  }
  if (!clips.empty()) push_engine_line(context, tr_format_ltc_restored_clips(static_cast<std::int64_t>(clips.size())));
}

RestoreCount restore_smpte_transport(const std::array<SharedRestoreList, 2>& lists,
                                     std::optional<OscSocket>& socket, std::span<const SocketAddr> targets) {
  RestoreCount count;
  for (const SharedRestoreList& list : lists) {
    std::lock_guard<std::mutex> lock(list->mutex);
    list->cancelled = true;
    if (!socket) {
      // Nothing can be sent: the clips stay on Timeline, so they stay recorded.
      count.kept += list->clips.size();
      continue;
    }
    const std::vector<arena::SmpteClipRef> clips = std::exchange(list->clips, {});
    for (const arena::SmpteClipRef& clip : clips) {
      send_osc_to_targets(*socket, targets, transport_type_message(clip, smpte_transport_type(clip)));
    }
    count.restored += clips.size();
  }
  return count;
}

}  // namespace orvane
