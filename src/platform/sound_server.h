#pragma once

// The system's sound server (PulseAudio, or PipeWire through its PulseAudio
// interface), as far as the capture devices that reach it need: the format
// of its default capture source. The ALSA devices "default", "pulse" and
// "pipewire" lead to that server; the channel count and sample rate they
// report are the ALSA plugin's limits (32 channels, 44.1 kHz), not what the
// server captures.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "util/result.h"

namespace orvane {

struct SourceFormat {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;

  bool operator==(const SourceFormat&) const = default;
};

// What a sound-server device is opened with when the server cannot be asked.
inline constexpr SourceFormat kSoundServerFallbackFormat{2, 48000};

// An ALSA device name that stands for the sound server.
bool is_sound_server_device(std::string_view alsa_name);

// Why the sound server could not tell its default source's format.
enum class SoundServerFault : std::uint8_t {
  NotRunning,  // there is no server to connect to (always so on Windows,
               // where the devices are the system's own)
  NoAnswer,    // a server took the connection but did not answer in time
  NoInput,     // it answered: it has no default source
};

// Asks the running sound server for its default source's channel count and
// sample rate, or says why it cannot be told, waiting at most `timeout`.
// Never starts a server.
Result<SourceFormat, SoundServerFault> sound_server_default_source(
    std::chrono::milliseconds timeout = std::chrono::milliseconds(1500));

}  // namespace orvane
