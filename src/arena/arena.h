#pragma once

// What the program sends to Resolume Arena and relies on getting back: its
// OSC input, its web-server REST interface, its OSC output and the texts its
// composition JSON uses.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::arena {

// ---- Web-server REST interface (HTTP/1.1, plain TCP)

// The one resource read: the whole composition as a JSON document.
inline constexpr std::string_view kCompositionPath = "/api/v1/composition";
// Connect time-out, then the receive and send time-outs of every read.
inline constexpr std::chrono::milliseconds kRestConnectTimeout{1500};
inline constexpr std::chrono::milliseconds kRestIoTimeout{3000};
// At most this many bytes of a response are stored (64 MiB).
inline constexpr std::size_t kRestResponseCap = 64u * 1024u * 1024u;

// ---- Composition JSON

// "connected" value of a clip slot that holds nothing.
inline constexpr std::string_view kConnectedEmpty = "Empty";
// Prefix of the "connected" values of a clip Arena is playing now
// ("Connected", "Connected & previewing").
inline constexpr std::string_view kConnectedPlaying = "Connected";
// "transporttype" values of clips driven by timecode input 1 and 2, and the
// prefix they share.
inline constexpr std::string_view kTransportSmpte1 = "SMPTE 1";
inline constexpr std::string_view kTransportSmpte2 = "SMPTE 2";
inline constexpr std::string_view kTransportSmptePrefix = "SMPTE";

// The timecode input (1 or 2) of an exact SMPTE transport type, else 0.
inline std::uint8_t smpte_input_of(std::string_view transport_type) {
  if (transport_type == kTransportSmpte1) return 1;
  if (transport_type == kTransportSmpte2) return 2;
  return 0;
}

// ---- OSC input and output

// The OSC address of a clip's transport type; decks, layers and clip slots
// count from 1.
std::string transporttype_address(std::int64_t layer, std::int64_t clip);

// The one string argument of a value query; Arena answers on its OSC output.
inline constexpr std::string_view kOscQueryArgument = "?";
// Arena may answer the in and out points at their address with the last
// segment repeated.
inline constexpr std::string_view kRepeatedInSuffix = "/in/in";
inline constexpr std::string_view kRepeatedOutSuffix = "/out/out";
// A clip's duration parameter is a fraction of seven days in ms.
inline constexpr double kDurationScaleMs = 604'800'000.0;

}  // namespace orvane::arena
