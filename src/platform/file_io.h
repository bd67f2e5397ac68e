#pragma once

// The system calls of the core, one form for every system: files read at
// positions and written whole, a file removed, the local time of a moment,
// a thread's name, the TLS library's set-up. Errors are errno values (their
// text: system_error_text).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "util/result.h"

namespace orvane {

// Why a regular file could not be opened or read whole.
struct RegularFileError {
  enum class Kind { System, NotRegular, TooLarge } kind = Kind::System;
  int err = 0;              // System: the errno value (EISDIR for a folder)
  std::uint64_t size = 0;   // TooLarge: the file's size in bytes
  std::uint64_t limit = 0;  // TooLarge: the most that is read
};

class File;

// Opens a regular file for reading. Nothing that is not one is opened or
// waited for (a FIFO without a writer, a device, a pipe): such a file is
// refused as NotRegular, a folder with EISDIR.
Result<File, RegularFileError> open_regular_file(const std::filesystem::path& path);

// An open file, closed when destroyed. Move-only. Nothing started by the
// program inherits it. One thread at a time may use it.
class File {
 public:
  enum class Kind { Regular, Folder, Other };  // Other: a pipe, a device...
  struct Info {
    Kind kind = Kind::Other;
    std::uint64_t size = 0;  // bytes of a regular file
  };

  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool is_open() const { return handle_ != kNone; }

  Result<Info, int> info() const;

  // Reads up to `n` bytes at `offset`, going on after short reads and
  // interruptions: the count read, fewer than `n` only at the end of the
  // file. Where the next read_some starts afterwards is unspecified.
  Result<std::size_t, int> read_at(std::uint64_t offset, void* out, std::size_t n);

  // Reads up to `n` bytes from where the last read ended; 0 at the end.
  Result<std::size_t, int> read_some(void* out, std::size_t n);

  // Writes all of `bytes` after what was written before.
  Status<int> write_all(std::string_view bytes);

  // Closes the file; the error of the close (a write the system had kept
  // back and then failed). Closing a closed file does nothing.
  Status<int> close();

  // Tells the system that the file will be read from start to end, so it may
  // read ahead generously. A hint only.
  void expect_sequential_reads();

  // Hands the file over to a stdio stream in binary mode, for writing.
  // The stream owns the file from then on (std::fclose closes it); on an
  // error the file is closed.
  static Result<std::FILE*, int> into_write_stream(File file);

 private:
  friend Result<File, int> open_for_reading(const std::filesystem::path& path);
  friend Result<File, RegularFileError> open_regular_file(const std::filesystem::path& path);
  friend Result<File, int> create_new_file(const std::filesystem::path& path);
  friend Result<File, int> create_or_empty_file(const std::filesystem::path& path);

  static constexpr std::intptr_t kNone = -1;
  explicit File(std::intptr_t handle) : handle_(handle) {}

  std::intptr_t handle_ = kNone;  // the system's handle or descriptor
};

// Opens an existing file for reading. A folder may open (its info then says
// so) or fail with EISDIR, depending on the system. Opening a FIFO waits for
// a writer: files of outside origin go through open_regular_file.
Result<File, int> open_for_reading(const std::filesystem::path& path);

// Creates `path` for writing; EEXIST when something is there already.
Result<File, int> create_new_file(const std::filesystem::path& path);

// Opens `path` for writing, created when missing and emptied when there.
Result<File, int> create_or_empty_file(const std::filesystem::path& path);

// Removes a file (never a folder); 0 or the errno value.
int remove_file(const std::filesystem::path& path);

// The moment `t` in the local time zone; false when the system cannot say
// (`out` is then all zeros).
bool local_time(std::time_t t, std::tm& out);

// Names the calling thread for debuggers and system tools (a system may keep
// only the first 15 bytes). A hint only.
void name_this_thread(const char* name);

// Called once before the first use of the HTTPS library: where it sits on a
// TLS library that frees its tables when the program ends, it is told not to,
// as a transfer still running on an abandoned thread may use them.
void prepare_tls_library();

}  // namespace orvane
