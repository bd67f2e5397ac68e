#pragma once

// What the LTC decoder puts out: one accepted frame, and the sink it goes to.

#include <cstdint>
#include <functional>

namespace orvane {

// One accepted LTC frame. `input` 0 = LTC 1, 1 = LTC 2.
struct LtcFrame {
  std::uint64_t input = 0;
  std::uint32_t hours = 0;
  std::uint32_t minutes = 0;
  std::uint32_t seconds = 0;
  std::uint32_t frames = 0;
  bool drop_frame = false;
  bool operator==(const LtcFrame&) const = default;
};

// Where a decoder hands each accepted frame, on the thread that delivers the
// audio: it must neither wait nor allocate.
using LtcSink = std::function<void(const LtcFrame&)>;

}  // namespace orvane
