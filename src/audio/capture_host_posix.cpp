#include <algorithm>

#include "audio/capture_host.h"
#include "platform/loaded_modules.h"
#include "platform/sound_server.h"

namespace orvane {

std::optional<PaHostApiTypeId> capture_host_api() { return std::nullopt; }

// Linux's audio services have no roles: the default input is PortAudio's.
PaDeviceIndex console_default_input(PaHostApiIndex, PaDeviceIndex reported) { return reported; }

// The sound server keeps what a stream has not taken yet in a record buffer
// of its own: the device's shortest latency is asked for, as ever.
double capture_buffer_seconds(PaHostApiTypeId, const PaDeviceInfo& info) { return info.defaultLowInputLatency; }

// ALSA's plugins are its "libasound_module_…" files.
void keep_host_modules_loaded() { keep_modules_loaded("libasound_module_"); }

bool device_list_complete() {
  bool server_device = false;
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (!info || !info->name || info->maxInputChannels <= 0) continue;
    if (std::string_view(info->name) == "default") return true;
    server_device = server_device || is_sound_server_device(info->name);
  }
  return !server_device;
}

HostInputFormat default_capture_format(PaHostApiTypeId host, const PaDeviceInfo& info) {
  HostInputFormat format{info.maxInputChannels, info.defaultSampleRate};
  if (host == paALSA && info.name && is_sound_server_device(info.name) && format.channels > 0) {
    // The ALSA plugin of the sound server reports its own limits; the
    // server's default source has the format it really captures in.
    const auto asked = sound_server_default_source();
    const SourceFormat source = asked ? asked.value() : kSoundServerFallbackFormat;
    format.channels = std::min<int>(source.channels, format.channels);
    format.sample_rate = source.sample_rate;
  }
  return format;
}

std::optional<SoundServerFault> capture_device_fault(std::string_view name) {
  if (!name.empty() && !is_sound_server_device(name)) return std::nullopt;
  const auto asked = sound_server_default_source(std::chrono::milliseconds(1000));
  if (asked) return std::nullopt;
  return asked.error();
}

}  // namespace orvane
