#pragma once

// The system's sound server (PulseAudio, or PipeWire through its PulseAudio
// interface), as far as the capture devices that reach it need: the format
// of its default capture source. The ALSA devices "default", "pulse" and
// "pipewire" lead to that server; the channel count and sample rate they
// report are the ALSA plugin's limits (32 channels, 44.1 kHz), not what the
// server captures.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace orvane {

struct SourceFormat {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;

  bool operator==(const SourceFormat&) const = default;
};

// What a sound-server device is opened with when the server cannot be asked.
inline constexpr SourceFormat kSoundServerFallbackFormat{2, 48000};

// An ALSA device name that stands for the sound server.
bool is_sound_server_device(std::string_view alsa_name);

// Why the sound server could not tell its default source's format.
enum class SoundServerFault : std::uint8_t {
  NotRunning,  // there is no server to connect to (always so on Windows,
               // where the devices are the system's own)
  NoAnswer,    // a server took the connection but did not answer in time
  NoInput,     // it answered: it has no default source
};

// Asks the running sound server for its default source's channel count and
// sample rate, or says why it cannot be told, waiting at most `timeout`.
// Never starts a server.
Result<SourceFormat, SoundServerFault> sound_server_default_source(
    std::chrono::milliseconds timeout = std::chrono::milliseconds(1500));

// The sound server's client library receives a capture stream's audio in
// memory it shares with the server. A server that goes away under an open
// stream (a restart, a crash) can then leave the stream stuck for good: the
// library's thread waits for a block of that memory which the stream's
// reader holds, while the reader waits for that thread. Such a stream can
// never be stopped or closed, and keeps its threads and memory until the
// program ends. Audio carried over the connection itself has no such wait.
//
// Points this process's connections to the sound server, and those of the
// programs it starts, at a client configuration that reads the user's own
// as the library would, then turns shared memory off. It is written once per
// content under the user's cache folder and never removed, so a program
// started from here can read it after this one ended. Call it before any
// other thread starts: it sets an environment variable. Nothing on Windows,
// nor where the files cannot be written, nor where one of the user's files
// cannot be named in it (the user's configuration then stays as it is).
void sound_server_without_shared_memory();

// The client configuration files the library reads, in its order, found as
// it finds them: the file $PULSE_CLIENTCONFIG names; or else the user's own
// ($PULSE_CONFIG_PATH/client.conf, or else ~/.pulse/client.conf, then
// ~/.config/pulse/client.conf, the home folder being $HOME, $USERPROFILE or
// the user's entry in the password database), or, where the user has none,
// the system's (/etc/pulse/client.conf); each followed by the ".conf" files
// of the folder beside it whose name adds ".d", by name. Relative paths are
// made absolute. None where the library reads none; always none on Windows.
std::vector<std::filesystem::path> sound_server_client_files();

// A client configuration as the library reads it: the main file, then the
// files of the folder beside it (its name with ".d"), one by one, each in
// the order of `parts`; a fault in one (a line the library refuses, a file
// it cannot read) ends only that one.
struct UnsharedClientConfig {
  std::string main;
  std::vector<std::string> parts;
};

// The client configuration that reads `user_files` (the user's, in the
// order the library reads them), each from a part of its own so that a
// fault in one stops none of the others, as the library reads them; and
// then turns shared memory off. None when a path cannot be named on a line
// of a configuration file: one holding '#' or ';' (which start a comment
// there) or a line break, with blanks at either end, or too long for the
// library's line. Linux only.
std::optional<UnsharedClientConfig> unshared_client_config(const std::vector<std::filesystem::path>& user_files);

}  // namespace orvane
