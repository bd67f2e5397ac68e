#include "arena/jobs.h"

#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/error_output.h"

namespace orvane::arena {

namespace {

// Runs `read` on a detached thread: its result goes to the channel (dropped
// when the receiver is gone), then the repaint request. A read that throws
// ends the job without a message.
template <class T, class Read>
Receiver<JobMessage<T>> start_job(Read read, RepaintRequest repaint) {
  auto channel = make_channel<JobMessage<T>>();
  try {
    std::thread([read = std::move(read), sender = std::move(channel.first), repaint = std::move(repaint)]() mutable {
      try {
        sender.send(JobMessage<T>(read()));
      } catch (const std::exception&) {
      }
      sender.reset();
      if (repaint) repaint();
    }).detach();
  } catch (const std::system_error&) {
    write_error_text("failed to spawn thread\n");
    std::abort();
  }
  return std::move(channel.second);
}

}  // namespace

DeckNamesReceiver fetch_deck_names_job(std::string host, std::uint16_t rest_port, RepaintRequest repaint) {
  return start_job<DeckList>([host = std::move(host), rest_port] { return fetch_decks(host, rest_port); },
                             std::move(repaint));
}

LiveReadReceiver arena_live_read_job(std::string host, std::uint16_t rest_port, std::uint16_t osc_port,
                                     std::uint16_t reply_port, RepaintRequest repaint) {
  return start_job<ClipReadResult>(
      [host = std::move(host), rest_port, osc_port, reply_port] {
        return query_clip_timing(host, rest_port, osc_port, reply_port);
      },
      std::move(repaint));
}

}  // namespace orvane::arena
