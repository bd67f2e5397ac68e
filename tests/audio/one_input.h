#pragma once

// The LTC input the audio tests open a device with.

#include <memory>
#include <vector>

#include "audio/audio_input.h"

namespace orvane::test {

// One LTC input on the first channel, with statistics of its own.
inline std::vector<LtcInput> one_input() { return {LtcInput{std::make_shared<LtcStats>(), 0, 0}}; }

}  // namespace orvane::test
