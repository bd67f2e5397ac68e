/*
 * Asks the system's audio device enumerator, inside a COM scope of its own, for the default
 * console-role capture endpoint, then reads its friendly name and finds its index among all active
 * endpoints by id. No endpoint and a failed query differ: the first gives exists false, the second
 * nothing.
 */
#include "platform/capture_endpoint_windows.h"

#include <windows.h>
// Windows' own headers after windows.h.
#include <functiondiscoverykeys_devpkey.h>
#include <mmdeviceapi.h>

#include "platform/com_windows.h"
#include "platform/paths_windows.h"

namespace orvane {

namespace {

// An endpoint's id; empty when it cannot be read.
std::wstring endpoint_id(IMMDevice* device) {
  LPWSTR id = nullptr;
  if (FAILED(device->GetId(&id)) || id == nullptr) return {};
  // GetId hands over a string the caller must free with CoTaskMemFree, so it is copied first.
  std::wstring text(id);
  ::CoTaskMemFree(id);
  return text;
}

// An endpoint's friendly name in UTF-8; empty when it cannot be read.
std::string endpoint_name(IMMDevice* device) {
  ComPtr<IPropertyStore> store;
  if (FAILED(device->OpenPropertyStore(STGM_READ, store.out()))) return {};
  PROPVARIANT value;
  // Initialised first so that the clear below is valid even when GetValue fails.
  PropVariantInit(&value);
  std::string name;
  if (SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal) {
    name = utf8_text(value.pwszVal);
  }
  PropVariantClear(&value);
  return name;
}

}  // namespace

std::optional<ConsoleCaptureEndpoint> console_capture_endpoint() {
  const ComScope com(COINIT_MULTITHREADED);
  if (!com.usable()) return std::nullopt;
  ComPtr<IMMDeviceEnumerator> enumerator;
  if (FAILED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(enumerator.out())))) {
    return std::nullopt;
  }
  ComPtr<IMMDevice> console;
  const HRESULT found = enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, console.out());
  // Having no capture endpoint at all is an answer, not a failure: exists stays false.
  if (found == E_NOTFOUND) return ConsoleCaptureEndpoint{};
  if (FAILED(found) || console.get() == nullptr) return std::nullopt;
  const std::wstring id = endpoint_id(console.get());
  if (id.empty()) return std::nullopt;

  ConsoleCaptureEndpoint endpoint;
  endpoint.exists = true;
  endpoint.name = endpoint_name(console.get());
  ComPtr<IMMDeviceCollection> endpoints;
  UINT count = 0;
  // A failed enumeration still returns the endpoint, with count 0 and no place.
  if (SUCCEEDED(enumerator->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, endpoints.out())) &&
      SUCCEEDED(endpoints->GetCount(&count))) {
    endpoint.endpoint_count = count;
    for (UINT n = 0; n < count; ++n) {
      ComPtr<IMMDevice> item;
      // Matched by id: with five active endpoints and the default listed third, place is 2 and
      // endpoint_count 5.
      if (SUCCEEDED(endpoints->Item(n, item.out())) && endpoint_id(item.get()) == id) {
        endpoint.place = n;
        break;
      }
    }
  }
  return endpoint;
}

}  // namespace orvane
