#pragma once

// The per-launch log file: one per process, shared by every thread behind one
// mutex. Each event line is formatted, written and flushed while the mutex is
// held, so lines of different threads never interleave. This mutex is the
// innermost lock of the program: callers may hold the worker status mutex when
// they write, and nothing else is locked while it is held.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvane {

// Number of log files the application keeps in its log folder.
inline constexpr std::size_t kLogFilesKept = 10;

// Opens a new log file in `folder` (created with its parents when missing),
// named after the local date and time of opening ("2024-05-06_19-05-42.log";
// "_2", "_3", ... when that name is taken). The file is created exclusively, so
// two launches in the same second never share or empty a file. Writes the
// header followed by a line feed, makes the file the process-wide log (a log
// already open is closed without an end line) and deletes the oldest ".log"
// files beyond `keep` (the new file is never deleted). Returns the new file's
// path, or the system's text of the I/O error; on error any open log stays.
Result<std::filesystem::path> open_log(const std::filesystem::path& folder, std::size_t keep,
                                       std::string_view header);

// Appends one event line: local time "HH:MM:SS.mmm", a blank, the tag padded
// to 4 columns, a blank and the message, each line feed inside the message
// followed by 20 blanks. Flushed at once. Does nothing when no log is open;
// write errors are ignored.
// The file is text whatever a line holds (a name from Arena, a file name, a
// system's error): every control character other than the line feed, a
// carriage return and a tab among them, is written visibly, "\x1B" for ESC
// and "\u009B" for a C1 control, and so is a byte that is no UTF-8 ("\xFF");
// backslashes right before such an escape, or before text that reads as one,
// are doubled. The header line is written the same way. The status log of the window keeps
// the text as it was.
void write_log_line(std::string_view tag, std::string_view message);

// Writes the end line ("── Exited normally ──" in the UI language) and closes
// the log. Does nothing when no log is open.
void close_log();

// True when the path's extension is exactly "log" (case-sensitive; a name
// whose only dot is its first character has no extension).
bool is_log_file(const std::filesystem::path& path);

// The header line the application writes first: "Orvane 0.6.5 · linux ·
// 2024-05-06 19:05:42" (display name, version, operating system as
// platform_name() gives it, local start time).
std::string log_header(std::string_view display_name, std::string_view version);

}  // namespace orvane
