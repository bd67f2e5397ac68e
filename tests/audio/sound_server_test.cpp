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
#include <sstream>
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

// What a client of the sound server prints when run with the library's
// debug log on, here pactl against no server.
std::string library_log(const std::string& command) {
  std::string said;
  if (std::FILE* pactl = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pactl)) > 0;) said.append(buffer, n);
    pclose(pactl);
  }
  return said;
}

// The client configuration files the library parses, in order, in this
// process's environment: its own word for it. Relative names are made
// absolute, as the library opens them from here.
std::vector<std::filesystem::path> files_the_library_parses() {
  const std::string said = library_log("PULSE_LOG=4 PULSE_SERVER=unix:/nonexistent/orvane-test pactl info 2>&1");
  std::vector<std::filesystem::path> files;
  const std::string mark = "Parsing configuration file '";
  for (std::size_t at = said.find(mark); at != std::string::npos; at = said.find(mark, at + 1)) {
    const std::size_t from = at + mark.size();
    const std::size_t to = said.find("'\n", from);
    if (to == std::string::npos) break;
    files.push_back(std::filesystem::absolute(said.substr(from, to - from)).lexically_normal());
  }
  return files;
}

std::vector<std::filesystem::path> normal(std::vector<std::filesystem::path> files) {
  for (std::filesystem::path& f : files) f = f.lexically_normal();
  return files;
}

// The client configuration files are found as the library finds them: the
// file the environment names, else the user's (the older folder first, in
// the home folder that $HOME, $USERPROFILE or the password database gives),
// else the system's, each followed by the ".conf" files beside it in name
// order; none where the library reads none. The library's own debug log
// says, for each environment, which files it parses.
TEST(SoundServer, ClientFilesAreFoundAsTheLibraryFindsThem) {
  TempDir dir;
  namespace fs = std::filesystem;
  const fs::path both = dir / "both";
  const fs::path older = both / ".pulse" / "client.conf";
  const fs::path user = dir / "user" / ".config" / "pulse" / "client.conf";
  const fs::path user_d = user.parent_path() / "client.conf.d";
  const fs::path odd = dir / "home #1; ü x" / ".config" / "pulse" / "client.conf";
  const fs::path profile = dir / "profile" / ".config" / "pulse" / "client.conf";
  for (const fs::path& p : {older, both / ".config" / "pulse" / "client.conf", user, user_d / "b.conf",
                            user_d / "a.conf", user_d / "notes.txt", dir / "named.conf", dir / "named.conf.d" / "x.conf",
                            dir / "path" / "client.conf", odd, profile}) {
    fs::create_directories(p.parent_path());
    write_file(p, "\n");
  }
  fs::create_directories(dir / "none");
  const std::string relative = fs::relative(dir / "named.conf").string();
  using Files = std::vector<fs::path>;
  struct Case {
    const char* what;
    const char* home;  // nullptr: unset
    const char* profile;
    const char* config_path;
    const char* named;
    std::optional<Files> expected;  // none: only as the library finds them
  };
  const std::string b = both.string(), u = (dir / "user").string(), o = (dir / "home #1; ü x").string(),
                    p = (dir / "profile").string(), n = (dir / "none").string(), path = (dir / "path").string(),
                    named = (dir / "named.conf").string(), missing = (dir / "missing.conf").string();
  const Case cases[] = {
      {"the older folder first", b.c_str(), nullptr, nullptr, nullptr, Files{older}},
      {"the user's, then the folder beside it", u.c_str(), nullptr, nullptr, nullptr,
       Files{user, user_d / "a.conf", user_d / "b.conf"}},
      {"a home holding # and ;", o.c_str(), nullptr, nullptr, nullptr, Files{odd}},
      {"PULSE_CONFIG_PATH", u.c_str(), nullptr, path.c_str(), nullptr, Files{dir / "path" / "client.conf"}},
      {"PULSE_CLIENTCONFIG", u.c_str(), nullptr, nullptr, named.c_str(),
       Files{dir / "named.conf", dir / "named.conf.d" / "x.conf"}},
      {"PULSE_CLIENTCONFIG relative", u.c_str(), nullptr, nullptr, relative.c_str(),
       Files{dir / "named.conf", dir / "named.conf.d" / "x.conf"}},
      {"PULSE_CLIENTCONFIG missing", u.c_str(), nullptr, nullptr, missing.c_str(), Files{}},
      {"no HOME: USERPROFILE", nullptr, p.c_str(), nullptr, nullptr, Files{profile}},
      {"no HOME: the password database", nullptr, nullptr, nullptr, nullptr, std::nullopt},
      {"a relative HOME", "relative/home", nullptr, nullptr, nullptr, Files{}},
      {"the system's", n.c_str(), nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnv home("HOME", c.home);
    const ScopedEnv profile_env("USERPROFILE", c.profile);
    const ScopedEnv config_path("PULSE_CONFIG_PATH", c.config_path);
    const ScopedEnv named_env("PULSE_CLIENTCONFIG", c.named);
    const Files found = sound_server_client_files();
    for (const fs::path& f : found) EXPECT_TRUE(f.is_absolute()) << f;
    // The library says which files it opened and parsed: those of the list
    // that open (a link into /run may lead nowhere yet).
    Files opened;
    for (const fs::path& f : found) {
      if (std::ifstream(f, std::ios::binary)) opened.push_back(f);
    }
    EXPECT_EQ(normal(opened), files_the_library_parses());
    if (c.expected) {
      EXPECT_EQ(normal(found), normal(*c.expected));
    }
  }
}

// The configuration written from the user's files reads each from a file of
// its own, then turns shared memory off; a path that cannot be named on one
// of its lines (the library ends a line at '#' or ';', and strips blanks
// around a path) leaves the user's configuration as it is.
TEST(SoundServer, TheConfigurationNamesEachUserFileOrNone) {
  const auto config = unshared_client_config({"/a b/client.conf", "/c.d/ü.conf"});
  ASSERT_TRUE(config);
  std::istringstream main(config->main);
  for (std::string line; std::getline(main, line);) EXPECT_TRUE(line.starts_with("#")) << "comments only: " << line;
  EXPECT_EQ(config->parts,
            (std::vector<std::string>{".include /a b/client.conf\n", ".include /c.d/ü.conf\n", "enable-shm = no\n"}));
  EXPECT_EQ(unshared_client_config({})->parts, std::vector<std::string>{"enable-shm = no\n"});

  const std::string longest(4095 - std::string(".include \n").size() - 1, 'x');
  EXPECT_TRUE(unshared_client_config({"/" + longest}));
  for (const std::string& bad : std::vector<std::string>{"/home #1/client.conf", "/home;2/client.conf", "/x\n.include /etc/passwd",
                                " /lead", "/trail ", "/trail\t", "/" + longest + "x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(unshared_client_config({"/fine/client.conf", bad}));
  }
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
  // Its last part, read last, turns shared memory off.
  std::vector<std::filesystem::path> parts;
  for (const auto& e : std::filesystem::directory_iterator(*config + ".d")) parts.push_back(e.path());
  ASSERT_FALSE(parts.empty());
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(read_file(parts.back()), "enable-shm = no\n");

  const std::string said = library_log("PULSE_LOG=4 pactl info 2>&1");
  EXPECT_NE(said.find("Parsing configuration file '" + *config + "'"), std::string::npos) << said;
  EXPECT_NE(said.find("Parsing configuration file '" + parts.back().string() + "'"), std::string::npos) << said;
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
