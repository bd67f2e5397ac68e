#pragma once

// The command line of the program: three options, matched exactly.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// What the command line asks for; moved into the application state.
struct LaunchOptions {
  std::optional<std::filesystem::path> wav_path;       // --wav: a WAV file replaces the audio input
  std::optional<std::filesystem::path> settings_file;  // --settings: another settings file
  bool listen = false;                                 // --listen: start listening at once
};

// The four lines written to standard error for a bad command line.
std::string_view usage_text();

// Reads the arguments after the program's own path, each as UTF-8 text (on
// Linux the bytes as given, which name the files as they stand). "--settings"
// and "--wav" take the next argument, whatever it is; an option given twice
// keeps its last value. None when an argument is not one of the three options
// or an option lacks its value.
std::optional<LaunchOptions> parse_command_line(std::span<const std::string> args);

// Writes the usage text to standard error and ends the process with status 2.
[[noreturn]] void print_usage();

}  // namespace orvane
