#pragma once

// Which of PortAudio's devices are the system's capture devices, and the
// channel count and sample rate each one captures in by default. On Linux
// these are the input devices of every host API, the default one being the
// default host API's default input; the ALSA devices that lead to the sound
// server capture in the server's default source format. On Windows they are
// the active WASAPI capture endpoints, each in the shared-mode format that
// PortAudio reports for it.

#include <portaudio.h>

#include <optional>

namespace orvane {

// The host API whose devices are listed and opened; none: every host API.
std::optional<PaHostApiTypeId> capture_host_api();

struct HostInputFormat {
  int channels = 0;
  double sample_rate = 0.0;
};

// The default input format of a device of the host API `host`, from what
// PortAudio reports for it. May ask the sound server (a blocking call of up
// to a few seconds); call it without holding PortAudio's lock.
HostInputFormat default_capture_format(PaHostApiTypeId host, const PaDeviceInfo& info);

}  // namespace orvane
