#include "audio/capture_host.h"

#include <algorithm>
#include <optional>

#include "platform/capture_endpoint_windows.h"

namespace orvane {

// WASAPI lists the active endpoints and names the default capture endpoint.
std::optional<PaHostApiTypeId> capture_host_api() { return paWASAPI; }

// A shared-mode WASAPI stream runs in the endpoint's own format, which
// PortAudio reports as the device's channel count and sample rate; no sound
// server sits between the endpoints and the program.
HostInputFormat default_capture_format(PaHostApiTypeId, const PaDeviceInfo& info) {
  return HostInputFormat{info.maxInputChannels, info.defaultSampleRate};
}

// The endpoints are the system's own: no sound server sits between them and
// the program to ask.
std::optional<SoundServerFault> capture_device_fault(std::string_view) { return std::nullopt; }

// WASAPI lists the endpoints as the system has them when PortAudio starts.
bool device_list_complete() { return true; }

// WASAPI loads nothing that PortAudio's end unloads.
void keep_host_modules_loaded() {}

// A shared-mode WASAPI capture buffer as PortAudio asks for it by default
// (the device's minimum period) holds a few 10 ms packets; when the stream's
// polling thread is held up for longer than that, the oldest packets are
// overwritten and the decoder loses timecode frames. A second of buffer
// rides out any such hold-up; the packets still arrive as they are captured.
double capture_buffer_seconds(PaHostApiTypeId, const PaDeviceInfo& info) {
  return std::max(1.0, info.defaultHighInputLatency);
}

// PortAudio's default input is the capture endpoint of the multimedia role;
// the one the system's sound settings call the default device is that of
// the console role. PortAudio lists the active endpoints of every data flow
// in the order the system enumerates them, one device each, so the console
// endpoint's place in that enumeration is its device; its name must agree,
// or the device is looked up by name (the endpoints may have changed since
// PortAudio read them).
PaDeviceIndex console_default_input(PaHostApiIndex host, PaDeviceIndex reported) {
  const std::optional<ConsoleCaptureEndpoint> console = console_capture_endpoint();
  if (!console) return reported;
  if (!console->exists) return paNoDevice;

  const PaHostApiInfo* api = Pa_GetHostApiInfo(host);
  if (api == nullptr) return reported;
  const auto capture_device = [&](int n) -> PaDeviceIndex {
    const PaDeviceIndex index = Pa_HostApiDeviceIndexToDeviceIndex(host, n);
    if (index < 0) return paNoDevice;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (info == nullptr || info->maxInputChannels <= 0 || info->name == nullptr) return paNoDevice;
    return console->name == info->name ? index : paNoDevice;
  };

  if (console->place && console->endpoint_count == static_cast<std::size_t>(api->deviceCount)) {
    if (const PaDeviceIndex index = capture_device(static_cast<int>(*console->place)); index != paNoDevice) {
      return index;
    }
  }
  if (console->name.empty()) return paNoDevice;
  for (int n = 0; n < api->deviceCount; ++n) {
    if (const PaDeviceIndex index = capture_device(n); index != paNoDevice) return index;
  }
  return paNoDevice;
}

}  // namespace orvane
