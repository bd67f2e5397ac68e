#include "audio/capture_host.h"

namespace orvane {

// WASAPI lists the active endpoints and names the default capture endpoint.
std::optional<PaHostApiTypeId> capture_host_api() { return paWASAPI; }

// A shared-mode WASAPI stream runs in the endpoint's own format, which
// PortAudio reports as the device's channel count and sample rate; no sound
// server sits between the endpoints and the program.
HostInputFormat default_capture_format(PaHostApiTypeId, const PaDeviceInfo& info) {
  return HostInputFormat{info.maxInputChannels, info.defaultSampleRate};
}

}  // namespace orvane
