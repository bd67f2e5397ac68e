// Devices that reach the system's sound server report and open with the
// server's real format, and the device list is read again once no stream is
// open. Against a private PulseAudio daemon whose null sink has a format no
// ALSA plugin default matches.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_input.h"
#include "platform/sound_server.h"
#include "support/pulse_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

// The sanitizer options for libpulse and the ALSA plugins are set once for
// this test program, in the capture test.

namespace orvane::test {
namespace {

const InputDevice* find_device(const std::vector<InputDevice>& devices, const std::string& name) {
  auto it = std::find_if(devices.begin(), devices.end(), [&](const InputDevice& d) { return d.name == name; });
  return it == devices.end() ? nullptr : &*it;
}

std::string names(const std::vector<InputDevice>& devices) {
  std::string out;
  for (const InputDevice& d : devices) {
    out += " [" + d.name + " " + std::to_string(d.channels) + " ch " + std::to_string(d.sample_rate) + " Hz]";
  }
  return out;
}

TEST(SoundServer, ServerDevicesListAndOpenWithTheDefaultSourcesFormat) {
  PulseServer server(96000, 4);
  ASSERT_TRUE(server.ready()) << server.error() << "\n" << read_file(server.log_path());

  const auto asked = sound_server_default_source();
  ASSERT_TRUE(asked.ok());
  EXPECT_EQ(asked.value(), (SourceFormat{4, 96000}));

  const std::vector<InputDevice> devices = list_input_devices();
  bool seen = false;
  for (const char* name : {"default", "pulse"}) {
    const InputDevice* d = find_device(devices, name);
    if (!d) continue;
    seen = true;
    EXPECT_EQ(d->channels, 4u) << name;
    EXPECT_EQ(d->sample_rate, 96000u) << name;
  }
  ASSERT_TRUE(seen) << "no sound-server device listed:" << names(devices);

  auto [tx, rx] = make_command_channel();
  auto opened = open_audio_input(find_device(devices, "default") ? "default" : "pulse",
                                 {LtcInput{std::make_shared<LtcStats>(), 3, 0}}, 25, tx);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened->channels, 4u);
  EXPECT_EQ(opened->sample_rate, 96000u);
}

TEST(SoundServer, WithoutAServerNothingIsAskedAndNothingIsStarted) {
  TempDir dir;
  const ScopedEnv server("PULSE_SERVER", "unix:" + (dir / "no-such-socket").string());
  const auto asked = sound_server_default_source(std::chrono::milliseconds(500));
  ASSERT_FALSE(asked.ok());
  EXPECT_EQ(asked.error(), SoundServerFault::NotRunning);
  EXPECT_TRUE(is_sound_server_device("default"));
  EXPECT_TRUE(is_sound_server_device("pulse"));
  EXPECT_FALSE(is_sound_server_device("sysdefault"));
  EXPECT_FALSE(is_sound_server_device("HDA Intel PCH: ALC892 Analog (hw:0,0)"));
  EXPECT_EQ(kSoundServerFallbackFormat, (SourceFormat{2, 48000}));
}

// A server that cannot tell its default source says why: it has none (its
// sink, whose monitor it was, taken away), it does not answer (held with
// SIGSTOP), or it is not running (ended). Each is what the operator is
// told in place of the library's words.
TEST(SoundServer, SaysWhyItCannotTellItsDefaultSource) {
  PulseServer server;
  ASSERT_TRUE(server.ready()) << server.error() << "\n" << read_file(server.log_path());
  struct Case {
    const char* name;
    std::function<void()> before, after;
    SoundServerFault fault;
  };
  const Case cases[] = {
      {"no input", [&] { ASSERT_TRUE(server.remove_sink()); }, [&] { ASSERT_TRUE(server.add_sink()); },
       SoundServerFault::NoInput},
      {"no answer", [&] { kill(server.pid(), SIGSTOP); }, [&] { kill(server.pid(), SIGCONT); },
       SoundServerFault::NoAnswer},
      {"not running", [&] { server.stop(); }, [] {}, SoundServerFault::NotRunning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    const auto asked = sound_server_default_source(std::chrono::milliseconds(700));
    c.after();
    ASSERT_FALSE(asked.ok());
    EXPECT_EQ(asked.error(), c.fault);
    if (c.fault != SoundServerFault::NotRunning) {
      EXPECT_TRUE(sound_server_default_source().ok());
    }
  }
}

TEST(SoundServer, TheDeviceListIsReadAgainOnceNoStreamIsOpen) {
  std::vector<InputDevice> before;
  {
    TempDir dir;
    const ScopedEnv nowhere("PULSE_SERVER", "unix:" + (dir / "no-such-socket").string());
    before = list_input_devices();
  }
  EXPECT_FALSE(find_device(before, "pulse")) << names(before);

  // The server comes up later: the next listing sees its devices.
  PulseServer server;
  ASSERT_TRUE(server.ready()) << server.error();
  const std::vector<InputDevice> after = list_input_devices();
  const InputDevice* pulse = find_device(after, "pulse");
  ASSERT_TRUE(pulse) << names(after);
  EXPECT_EQ(pulse->channels, 2u);
  EXPECT_EQ(pulse->sample_rate, 48000u);
}

}  // namespace
}  // namespace orvane::test
