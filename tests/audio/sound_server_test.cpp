// Devices that reach the system's sound server report and open with the
// server's real format, and the device list is read again once no stream is
// open. Against a private PulseAudio daemon whose null sink has a format no
// ALSA plugin default matches.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>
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

// The client configuration is looked up as the library looks it up: the
// file the environment names, else the user's (the older folder first),
// else the system's, each followed by the ".conf" files beside it in name
// order; and the configuration written from them reads each, then turns
// shared memory off.
TEST(SoundServer, ClientFilesAreFoundAsTheLibraryFindsThem) {
  TempDir dir;
  const std::filesystem::path home = dir / "home";
  const std::filesystem::path older = home / ".pulse" / "client.conf";
  const std::filesystem::path user = home / ".config" / "pulse" / "client.conf";
  for (const std::filesystem::path& p :
       {older, user, user.parent_path() / "client.conf.d" / "b.conf", user.parent_path() / "client.conf.d" / "a.conf",
        user.parent_path() / "client.conf.d" / "notes.txt", dir / "named.conf", dir / "named.conf.d" / "x.conf",
        dir / "path" / "client.conf"}) {
    std::filesystem::create_directories(p.parent_path());
    write_file(p, "\n");
  }
  const ScopedEnv home_env("HOME", home.string());
  const ScopedEnv no_named("PULSE_CLIENTCONFIG", nullptr);
  const ScopedEnv no_path("PULSE_CONFIG_PATH", nullptr);
  using Files = std::vector<std::filesystem::path>;
  EXPECT_EQ(sound_server_client_files(), Files{older});
  std::filesystem::remove(older);
  EXPECT_EQ(sound_server_client_files(), (Files{user, user.parent_path() / "client.conf.d" / "a.conf",
                                                user.parent_path() / "client.conf.d" / "b.conf"}));
  {
    const ScopedEnv path("PULSE_CONFIG_PATH", (dir / "path").string());
    EXPECT_EQ(sound_server_client_files(), Files{dir / "path" / "client.conf"});
  }
  {
    const ScopedEnv named("PULSE_CLIENTCONFIG", (dir / "named.conf").string());
    EXPECT_EQ(sound_server_client_files(), (Files{dir / "named.conf", dir / "named.conf.d" / "x.conf"}));
  }
  std::filesystem::remove(user);
  const Files system = sound_server_client_files();
  if (std::ifstream("/etc/pulse/client.conf", std::ios::binary)) {
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(system.front(), "/etc/pulse/client.conf");
  } else {
    EXPECT_TRUE(system.empty());
  }

  EXPECT_EQ(unshared_client_config({"/a b/client.conf", "/x\n.include /etc/passwd", " /lead", "/c.d/a.conf"}),
            "# Orvane's connections to the sound server: the user's client settings,\n"
            "# then no memory shared with the server.\n"
            ".include /a b/client.conf\n"
            ".include /c.d/a.conf\n"
            "enable-shm = no\n");
}

// The shared memory mapped into this process: the client library's pools
// and those of the server it imports.
std::size_t shared_pulse_mappings() {
  std::ifstream maps("/proc/self/maps", std::ios::binary);
  std::size_t n = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("memfd:pulseaudio") != std::string::npos || line.find("pulse-shm") != std::string::npos) ++n;
  }
  return n;
}

// Connections to a real server, set up as the program's start sets them up
// (the test server does it for this process): the library reads the
// written configuration, with the user's, and negotiates no shared memory,
// and a capture stream opened through the capture service maps none. A
// server gone under a stream that shares memory could leave the stream stuck
// for good.
TEST(SoundServer, ConnectionsShareNoMemoryWithTheServer) {
  PulseServer server;
  ASSERT_TRUE(server.ready()) << server.error() << "\n" << read_file(server.log_path());
  const std::optional<std::string> config = get_env("PULSE_CLIENTCONFIG");
  ASSERT_TRUE(config);
  const std::string text = read_file(*config);
  EXPECT_NE(text.find("\nenable-shm = no\n"), std::string::npos) << text;

  std::string said;
  if (std::FILE* pactl = popen("PULSE_LOG=4 pactl info 2>&1", "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pactl)) > 0;) said.append(buffer, n);
    pclose(pactl);
  }
  EXPECT_NE(said.find("Parsing configuration file '" + *config + "'"), std::string::npos) << said;
  EXPECT_NE(said.find("Negotiated SHM: no"), std::string::npos) << said;

  const std::size_t before = shared_pulse_mappings();
  auto [tx, rx] = make_command_channel();
  auto opened = open_audio_input("pulse", {LtcInput{std::make_shared<LtcStats>(), 3, 0}}, 25, tx);
  ASSERT_TRUE(opened.ok()) << opened.error();
  for (int i = 0; i < 100 && !opened->delivered(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(opened->delivered());
  EXPECT_EQ(shared_pulse_mappings(), before);
}

}  // namespace
}  // namespace orvane::test
