// The device list on the machine's own audio service, whatever devices it has
// (none under wine): listing never fails, opening a missing device fails with
// a message, and each device's format follows this system's rule. On Windows
// the list holds the WASAPI capture endpoints only, each in the format the
// endpoint reports; no device name is treated as a sound server there.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_input.h"
#include "audio/one_input.h"
#include "audio/capture_host.h"
#include "i18n/language_guard.h"

namespace orvane::test {
namespace {

bool windows_endpoints() { return capture_host_api() == paWASAPI; }


PaDeviceInfo reported(const char* name, int channels, double rate) {
  PaDeviceInfo info{};
  info.name = name;
  info.maxInputChannels = channels;
  info.defaultSampleRate = rate;
  return info;
}

TEST(DeviceList, EachDeviceCapturesInItsDefaultFormat) {
  const PaHostApiTypeId host = capture_host_api().value_or(paALSA);
  struct Case {
    PaHostApiTypeId host;
    const char* name;
    int channels;
    double rate;
  };
  // Devices that report the format they capture in keep it, whatever their
  // name, on any host API other than Linux's ALSA.
  const Case own_format[] = {
      {host, "Microphone (USB Audio CODEC)", 2, 44100.0},
      {host, "HDA Intel PCH: ALC892 Analog (hw:0,0)", 1, 96000.0},
      {paJACK, "default", 8, 48000.0},
      {paJACK, "pulse", 2, 44100.0},
  };
  for (const Case& c : own_format) {
    const HostInputFormat f = default_capture_format(c.host, reported(c.name, c.channels, c.rate));
    EXPECT_EQ(f.channels, c.channels) << c.name;
    EXPECT_EQ(f.sample_rate, c.rate) << c.name;
  }

  // A device whose name stands for the sound server, with the ALSA plugin's
  // limits: Windows has no sound server, so it keeps them there; on Linux it
  // captures in the server's default source format (or the fallback), never
  // with more channels than the device has.
  for (const char* name : {"default", "pulse"}) {
    const HostInputFormat f = default_capture_format(host, reported(name, 32, 44100.0));
    if (windows_endpoints()) {
      EXPECT_EQ(f.channels, 32) << name;
      EXPECT_EQ(f.sample_rate, 44100.0) << name;
    } else {
      EXPECT_GE(f.channels, 1) << name;
      EXPECT_LE(f.channels, 32) << name;
      EXPECT_GE(f.sample_rate, 8000.0) << name;
    }
  }
}

TEST(DeviceList, TheSystemServiceListsAndRefusesMissingDevices) {
  test::LanguageGuard en(Language::English);
  const std::vector<InputDevice> devices = list_input_devices();
  for (const InputDevice& d : devices) {
    EXPECT_FALSE(d.name.empty());
    EXPECT_GT(d.channels, 0u) << d.name;
    EXPECT_GT(d.sample_rate, 0u) << d.name;
  }

  if (windows_endpoints() && !devices.empty()) {
    // Every entry is a WASAPI capture endpoint in the format it reports (no
    // MME or DirectSound copies of the same device).
    ASSERT_EQ(Pa_Initialize(), paNoError);
    const PaHostApiIndex wasapi = Pa_HostApiTypeIdToHostApiIndex(paWASAPI);
    ASSERT_GE(wasapi, 0);
    const PaHostApiInfo* api = Pa_GetHostApiInfo(wasapi);
    ASSERT_NE(api, nullptr);
    std::vector<InputDevice> endpoints;
    for (int n = 0; n < api->deviceCount; ++n) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(Pa_HostApiDeviceIndexToDeviceIndex(wasapi, n));
      if (info && info->maxInputChannels > 0) {
        endpoints.push_back(InputDevice{info->name, static_cast<std::uint64_t>(info->maxInputChannels),
                                        static_cast<std::uint32_t>(info->defaultSampleRate)});
      }
    }
    Pa_Terminate();
    for (const InputDevice& d : devices) {
      const auto it = std::find_if(endpoints.begin(), endpoints.end(), [&](const InputDevice& e) {
        return e.name == d.name && e.channels == d.channels && e.sample_rate == d.sample_rate;
      });
      EXPECT_NE(it, endpoints.end()) << d.name << " " << d.channels << " ch " << d.sample_rate << " Hz";
    }
  }

  auto [tx, rx] = make_command_channel();
  const std::string missing = "Orvane test: no such capture device";
  auto opened = open_audio_input(missing, one_input(), 25, tx);
  ASSERT_FALSE(opened.ok());
  const std::string not_found = "input device \"" + missing + "\" not found (unplugged?)";
  const std::string backend = "cannot read the device list: ";
  EXPECT_TRUE(opened.error() == not_found || opened.error().rfind(backend, 0) == 0) << opened.error();

  if (devices.empty()) {
    // Without any device the default one cannot open either; on Windows
    // there is then no default endpoint at all.
    auto by_default = open_audio_input("", one_input(), 25, tx);
    ASSERT_FALSE(by_default.ok());
    if (windows_endpoints()) {
      EXPECT_EQ(by_default.error(), "no default input device");
    }
  }
}

}  // namespace
}  // namespace orvane::test
