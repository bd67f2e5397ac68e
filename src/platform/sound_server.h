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

// Asks the running sound server for its default source's channel count and
// sample rate; none when there is no server (always on Windows, where the
// devices are the system's own), it does not answer within `timeout` or it
// has no default source. Never starts a server.
std::optional<SourceFormat> sound_server_default_source(
    std::chrono::milliseconds timeout = std::chrono::milliseconds(1500));

}  // namespace orvane
