#pragma once

// The live read of clip timing: for every SMPTE clip of the deck Arena has
// selected, its SMPTE offset and length, asked over OSC ("?" queries) and
// answered by Arena's OSC output on the reply port of this computer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arena/clip_timing.h"
#include "platform/udp.h"
#include "util/result.h"

namespace orvane::arena {

// The result of one live read.
struct ClipReadResult {
  std::uint32_t deck = 0;             // the deck selected in Arena
  std::vector<ClipTiming> clips;      // sorted by deck, column, layer
  std::vector<std::string> skipped;   // raw names of the clips whose timing could not be read

  bool operator==(const ClipReadResult&) const = default;
};

// OSC address → the number Arena answered for it (none until answered).
using QueryTable = std::map<std::string, std::optional<double>, std::less<>>;

// How long Arena gets to answer, when the unanswered queries are sent once
// more, and how long one wait for a datagram lasts.
inline constexpr std::chrono::milliseconds kQueryLimit{2500};
inline constexpr std::chrono::milliseconds kQueryResendAfter{800};
inline constexpr std::chrono::milliseconds kQueryReceiveTimeout{40};

// Reads the composition over REST (host:rest_port), then asks Arena's OSC
// input (host:osc_port, the IPv4 address when the host has one) for the
// timing of every SMPTE clip and collects the answers on reply_port for at
// most 2.5 s, sending the unanswered queries once more after 0.8 s. Errors
// are one message in the UI language; clips answered only in part are listed
// in `skipped`, not reported as errors. Blocks; holds the reply port while
// it runs.
Result<ClipReadResult> query_clip_timing(std::string_view host, std::uint16_t rest_port, std::uint16_t osc_port,
                                         std::uint16_t reply_port);

// Sends the query {address, "?"} for every entry without an answer, each as
// its own datagram; failed sends are ignored.
void send_pending_queries(const UdpSocket& socket, const SocketAddr& destination, const QueryTable& table);

}  // namespace orvane::arena
