#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/file_io.h"
#include "util/result.h"

namespace orvane {

// Why a file was not written: the system's text, or a file marked read-only
// (which the caller words).
struct FileWriteError {
  enum class Kind { System, ReadOnly } kind = Kind::System;
  std::string text;  // System: the system's text

  static FileWriteError system(std::string text) { return FileWriteError{Kind::System, std::move(text)}; }
  static FileWriteError read_only() { return FileWriteError{Kind::ReadOnly, {}}; }
};

// Replaces `target` with `bytes` so that a crash or power cut at any moment
// leaves either the old file or the new one, whole: the bytes go to a
// temporary file of this call's own (temporary_sibling, with
// `temp_extension`), which is flushed to disk and then renamed over the file;
// the folder is flushed after the rename. Two writers of one file, in one
// process or in two, never share a temporary file, so a write reported done
// put exactly these bytes in place (a later one may replace them).
//  - A `target` that is a symbolic link (or a chain of them) is written
//    through: the file at its end is replaced, the temporary file sits in
//    that file's folder, and the link stays a link.
//  - A file that is there keeps its permissions (and its owner where the
//    system allows). A file the user cannot write, or one marked read-only
//    for everyone, is refused and left untouched.
// Errors are the system's text, or ReadOnly for such a file. A failed
// write or rename removes the temporary file again; the file keeps its old
// content.
//  - On Windows the read-only attribute is what marks a file read-only, and
//    the new file takes the folder's access rules; the rename replaces the
//    file in one step and is written through to disk. The check that the
//    file may be written and the rename, refused while another program has
//    the file open for a moment, are each tried again for up to half a
//    second.
Status<FileWriteError> replace_file_durably(const std::filesystem::path& target, std::string_view bytes,
                                            std::string_view temp_extension);

// A temporary name for a new version of `file`, beside it, that no other
// call in this process and no other running process is given: the file's
// stem (its name without the last extension), ".", this process's id, "-",
// a counter of this process, ".", `extension`. So settings-v2.json with
// "json.tmp" gives settings-v2.4711-3.json.tmp.
std::filesystem::path temporary_sibling(const std::filesystem::path& file, std::string_view extension);

// This process's id.
std::uint64_t this_process_id();

// The file a write to `path` reaches: `path` itself, or the end of its chain
// of symbolic links (a relative link is read from the link's folder); a
// missing end is returned as it stands. The errno value when a link cannot
// be read or the chain is too long (ELOOP). On Windows a symbolic link is
// resolved by the system to the file it ends at; a link whose end is
// missing, and any other kind of reparse point, is returned as it stands.
Result<std::filesystem::path, int> write_target(const std::filesystem::path& path);

// A regular file of at most `max_bytes`, whole: the one way a file of
// outside origin (a show, the settings, a cue list, an Arena save) is read.
// Nothing that is not a regular file is waited for or read (a FIFO, a
// device; a folder is the system's EISDIR); a file larger than the limit is
// refused before it is read, and one that grows past it while being read is
// refused too.
Result<std::string, RegularFileError> read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes);

// Creates `path` holding `bytes`, readable and writable by its owner only
// (mode 0600; on Windows the folder's access rules apply), and flushes it to
// disk. Never replaces or writes through anything already at the name, a
// link included. The system's error text on failure; a file that could not
// be written whole is removed again.
Status<std::string> create_private_file(const std::filesystem::path& path, std::string_view bytes);

// Standard input and output carry bytes as they are: on Windows they would
// otherwise turn line feeds into CR LF and stop reading at a Ctrl-Z byte.
void use_binary_standard_streams();

// The time `path` (or what a symbolic link there leads to) was last
// modified, at the system's full resolution; the errno value on failure.
// (MinGW's std::filesystem::last_write_time keeps whole seconds only.)
Result<std::filesystem::file_time_type, int> modified_time(const std::filesystem::path& path);

// The system's text for an errno value. On Windows it is the text Linux
// gives: the C library there has none for the socket values, and words
// others differently.
std::string system_error_text(int err);

// The system's text for an error code (one std::filesystem or std::thread
// gives), the one way such a code is worded: an errno value as
// system_error_text words it; on Windows a Windows error code as
// windows_error_text does.
std::string error_code_text(const std::error_code& ec);

// Windows only: the errno value that stands for a Windows error code
// (GetLastError), EIO when none fits.
int errno_of_windows_error(unsigned long code);

// Windows only: the system's text for a Windows error code (GetLastError,
// WSAGetLastError) in UTF-8, without its closing full stop and line break;
// "Unknown error N" when the system has none. A code that means just what an
// errno value means (a missing file or folder, access denied, an address in
// use, a refused connection, a time-out...) reads as that value's text, so
// that the message is the same as on Linux. (std::system_category() gives
// the same text in the local code page, which is not UTF-8.)
std::string windows_error_text(unsigned long code);

}  // namespace orvane
