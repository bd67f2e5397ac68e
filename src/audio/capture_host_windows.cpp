#include "audio/capture_host.h"

#include <windows.h>
// Windows' own headers after windows.h.
#include <functiondiscoverykeys_devpkey.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <string>

#include "platform/com_windows.h"
#include "platform/paths_windows.h"

namespace orvane {

namespace {

// An endpoint's id; empty when it cannot be read.
std::wstring endpoint_id(IMMDevice* device) {
  LPWSTR id = nullptr;
  if (FAILED(device->GetId(&id)) || id == nullptr) return {};
  std::wstring text(id);
  ::CoTaskMemFree(id);
  return text;
}

// An endpoint's friendly name in UTF-8, as PortAudio names its device;
// empty when it cannot be read.
std::string endpoint_name(IMMDevice* device) {
  ComPtr<IPropertyStore> store;
  if (FAILED(device->OpenPropertyStore(STGM_READ, store.out()))) return {};
  PROPVARIANT value;
  PropVariantInit(&value);
  std::string name;
  if (SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal) {
    name = utf8_text(value.pwszVal);
  }
  PropVariantClear(&value);
  return name;
}

}  // namespace

// WASAPI lists the active endpoints and names the default capture endpoint.
std::optional<PaHostApiTypeId> capture_host_api() { return paWASAPI; }

// A shared-mode WASAPI stream runs in the endpoint's own format, which
// PortAudio reports as the device's channel count and sample rate; no sound
// server sits between the endpoints and the program.
HostInputFormat default_capture_format(PaHostApiTypeId, const PaDeviceInfo& info) {
  return HostInputFormat{info.maxInputChannels, info.defaultSampleRate};
}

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
  const ComScope com(COINIT_MULTITHREADED);
  if (!com.usable()) return reported;
  ComPtr<IMMDeviceEnumerator> enumerator;
  if (FAILED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(enumerator.out())))) {
    return reported;
  }
  ComPtr<IMMDevice> console;
  const HRESULT found = enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, console.out());
  if (found == E_NOTFOUND) return paNoDevice;
  if (FAILED(found) || console.get() == nullptr) return reported;
  const std::wstring id = endpoint_id(console.get());
  const std::string name = endpoint_name(console.get());
  if (id.empty()) return reported;

  const PaHostApiInfo* api = Pa_GetHostApiInfo(host);
  if (api == nullptr) return reported;
  const auto capture_device = [&](int n) -> PaDeviceIndex {
    const PaDeviceIndex index = Pa_HostApiDeviceIndexToDeviceIndex(host, n);
    if (index < 0) return paNoDevice;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (info == nullptr || info->maxInputChannels <= 0 || info->name == nullptr) return paNoDevice;
    return name == info->name ? index : paNoDevice;
  };

  ComPtr<IMMDeviceCollection> endpoints;
  UINT count = 0;
  if (SUCCEEDED(enumerator->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, endpoints.out())) &&
      SUCCEEDED(endpoints->GetCount(&count)) && static_cast<int>(count) == api->deviceCount) {
    for (UINT n = 0; n < count; ++n) {
      ComPtr<IMMDevice> endpoint;
      if (FAILED(endpoints->Item(n, endpoint.out())) || endpoint_id(endpoint.get()) != id) continue;
      if (const PaDeviceIndex index = capture_device(static_cast<int>(n)); index != paNoDevice) return index;
      break;
    }
  }
  if (name.empty()) return paNoDevice;
  for (int n = 0; n < api->deviceCount; ++n) {
    if (const PaDeviceIndex index = capture_device(n); index != paNoDevice) return index;
  }
  return paNoDevice;
}

}  // namespace orvane
