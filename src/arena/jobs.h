#pragma once

// The two Arena reader jobs. Each runs its blocking read on a thread of its
// own, sends the whole result (success or error text) as the one message of
// a new channel, asks the GUI for a repaint and ends. The caller keeps the
// receiving end and polls it: Value is the result, Disconnected without a
// value means the job ended without one. Dropping the receiver abandons the
// job: it still finishes its read and then discards the result.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "arena/clip_read.h"
#include "arena/composition.h"
#include "util/channel.h"
#include "util/result.h"

namespace orvane::arena {

// The one message of a job; always holds the result when received (the
// optional only lets the caller have an empty one to receive into).
template <class T>
using JobMessage = std::optional<Result<T>>;

using DeckNamesReceiver = Receiver<JobMessage<DeckList>>;
using LiveReadReceiver = Receiver<JobMessage<ClipReadResult>>;

// Called from the job thread after the result was sent; may be empty.
using RepaintRequest = std::function<void()>;

// fetch_decks(host, rest_port) on a new thread. A thread that cannot be
// created stops the program with "failed to spawn thread".
DeckNamesReceiver fetch_deck_names_job(std::string host, std::uint16_t rest_port, RepaintRequest repaint);

// query_clip_timing(host, rest_port, osc_port, reply_port) on a new thread.
LiveReadReceiver arena_live_read_job(std::string host, std::uint16_t rest_port, std::uint16_t osc_port,
                                     std::uint16_t reply_port, RepaintRequest repaint);

}  // namespace orvane::arena
