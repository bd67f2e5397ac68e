#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "json/reader.h"
#include "show/cue.h"
#include "show/options.h"
#include "util/result.h"

namespace orvane {

// Per-computer state that outlives a run, including the open show. Field order
// is the key order of its JSON object.
struct Settings {
  std::string device;  // LTC 1 input device; empty = the system default
  std::uint64_t channel = 0;
  FpsMode fps = FpsMode::Auto;
  std::string host = "127.0.0.1";
  std::uint16_t port = 7000;
  Options opts;
  std::vector<Cue> cues;
  bool ltc2 = false;
  std::string device2;
  std::uint64_t channel2 = 1;
  std::optional<std::filesystem::path> project;
  std::optional<std::uint64_t> savedHash;
  std::vector<std::filesystem::path> recent;  // newest first
  bool locked = false;
  bool onTop = false;
  std::string lang = "zh";
  bool showInput = true;
  bool showCueTools = true;
  bool showLog = true;
  bool autoUpdate = true;
};

Settings default_settings();

// The record as pretty JSON (the settings file's text). Fails only with
// "path contains invalid UTF-8 characters" when `project` or an entry of
// `recent` has no text form.
Result<std::string> settings_to_json(const Settings& settings);

// Reads the record straight from the settings file's text: missing keys take
// the defaults, a key given twice fails, errors carry the place
// ("... at line L column C").
Result<Settings, json::Error> settings_from_json(std::string_view text);

Settings read_settings(json::Reader& r);

}  // namespace orvane
