#include "logfile/log_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "i18n/tr.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "util/utf8.h"

namespace orvane {

namespace {

constexpr std::size_t kBufferSize = 8192;
constexpr std::string_view kContinuation = "\n                    ";  // line feed and 20 blanks

constexpr char kHexDigits[] = "0123456789ABCDEF";

void append_hex_byte(std::string& out, unsigned char byte) {
  out += "\\x";
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0x0F]);
}

// True for a C1 control character (U+0080 to U+009F), two bytes at s[i].
bool is_c1_control_at(std::string_view s, std::size_t i, const Utf8Sequence& seq) {
  return seq.well_formed && seq.length == 2 && static_cast<unsigned char>(s[i]) == 0xC2 &&
         static_cast<unsigned char>(s[i + 1]) <= 0x9F;
}

bool is_hex_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// True when `count` hex digits follow s[i].
bool hex_digits_follow(std::string_view s, std::size_t i, std::size_t count) {
  if (s.size() - i - 1 < count) return false;
  for (std::size_t k = 1; k <= count; ++k) {
    if (!is_hex_char(s[i + k])) return false;
  }
  return true;
}

// True when what the log writes from s[i] on reads as an escape after a
// backslash: it is one of the escapes below, or text that begins with "x"
// and two hex digits or "u" and four. Backslashes written right before it
// are doubled.
bool reads_as_escape(std::string_view s, std::size_t i) {
  if (i >= s.size()) return false;
  const auto byte = static_cast<unsigned char>(s[i]);
  if (byte == 'x') return hex_digits_follow(s, i, 2);
  if (byte == 'u') return hex_digits_follow(s, i, 4);
  if (byte == '\n') return false;
  if (byte < 0x20 || byte == 0x7F) return true;
  if (byte < 0x80) return false;
  const Utf8Sequence seq = utf8_sequence_at(s, i);
  return !seq.well_formed || is_c1_control_at(s, i, seq);
}

// Appends `text` as the log file holds it: UTF-8 text as it stands, each
// line feed followed by 20 blanks, and every other character that is no
// text written visibly, so that a terminal showing the log obeys nothing in
// it and every tool reads it as text:
//   - a control character below U+0080 (U+0000 to U+001F, the carriage
//     return and the tab among them, and U+007F) as "\x" and its two hex
//     digits: "\x1B" for ESC;
//   - a C1 control character (U+0080 to U+009F) as "\u" and four hex
//     digits: "\u009B";
//   - each byte that is no part of well-formed UTF-8 as "\x" and its two hex
//     digits (80 to FF, so never one of the above);
//   - backslashes right before one of these escapes, or before text that
//     reads as one ("x" and two hex digits, "u" and four), doubled, and every
//     other backslash as it is, so that a Windows path ("C:\Users\Gala.orvs",
//     "\\server\shows") reads as it is.
// The line is then read one way only: a run of backslashes before "x" and two
// hex digits, or "u" and four, stands for half as many backslashes, and when
// the run is odd its last backslash starts that escape; every other
// backslash is itself.
void append_visible(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      out += kContinuation;
      ++i;
    } else if (byte == '\\') {
      const std::size_t end = std::min(text.find_first_not_of('\\', i), text.size());
      const std::size_t run = end - i;
      out.append(reads_as_escape(text, end) ? 2 * run : run, '\\');
      i = end;
    } else if (byte < 0x20 || byte == 0x7F) {
      append_hex_byte(out, byte);
      ++i;
    } else if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++i;
    } else {
      const Utf8Sequence seq = utf8_sequence_at(text, i);
      if (is_c1_control_at(text, i, seq)) {
        out += "\\u00";
        const auto second = static_cast<unsigned char>(text[i + 1]);
        out.push_back(kHexDigits[second >> 4]);
        out.push_back(kHexDigits[second & 0x0F]);
      } else if (seq.well_formed) {
        out.append(text.substr(i, seq.length));
      } else {
        for (std::size_t k = 0; k < seq.length; ++k) append_hex_byte(out, static_cast<unsigned char>(text[i + k]));
      }
      i += seq.length;
    }
  }
}

// A file with an 8 KiB write buffer; closing it writes the buffer out.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The process-wide log: a mutex guarding the open file, if any.
class LogFile {
 public:
  static LogFile& instance() {
    static LogFile* log = new LogFile();  // never destroyed: threads may log during exit
    return *log;
  }

  void replace(FilePtr file) {
    FilePtr old;
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::exchange(file_, std::move(file));
    // `old` is closed here, while the lock is still held, so no line of another
    // thread can be in progress on it.
  }

  FilePtr take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(file_);
  }

  void write_line(std::string_view tag, std::string_view message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) return;
    // The time is read under the lock, so the lines are in time order.
    line_ = format_local_now("%H:%M:%S%.3f");
    line_.push_back(' ');
    append_visible(line_, tag);
    if (tag.size() < 4) line_.append(4 - tag.size(), ' ');
    line_.push_back(' ');
    append_visible(line_, message);
    line_.push_back('\n');
    // Errors are ignored: the next line is tried again as usual.
    std::fwrite(line_.data(), 1, line_.size(), file_.get());
    std::fflush(file_.get());
  }

 private:
  std::mutex mutex_;
  FilePtr file_;
  std::string line_;  // reused for every line
};

// Deletes the oldest log files by name so that `keep` remain, counting the
// new one, which is never deleted (its name can sort first when the clock was
// set back). Every error is skipped.
void prune_logs(const std::filesystem::path& folder, const std::filesystem::path& new_file, std::size_t keep) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return;
  // Names are compared in the system's own form: any name, even one that no
  // text spells, is taken as it stands.
  std::vector<std::filesystem::path> names;
  const std::filesystem::path new_name = new_file.filename();
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto& path = it->path();
    if (!is_log_file(path)) continue;
    std::filesystem::path name = path.filename();
    if (name == new_name) continue;
    names.push_back(std::move(name));
  }
  const std::size_t keep_old = keep > 0 ? keep - 1 : 0;
  if (names.size() <= keep_old) return;
  // Code-unit order: oldest time stamp first.
  std::sort(names.begin(), names.end());
  const std::size_t excess = names.size() - keep_old;
  for (std::size_t i = 0; i < excess; ++i) {
    std::filesystem::remove(folder / names[i], ec);
  }
}

}  // namespace

Result<std::filesystem::path> open_log(const std::filesystem::path& folder, std::size_t keep,
                                       std::string_view header) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(error_code_text(ec));

  const std::string stem = format_local_now("%Y-%m-%d_%H-%M-%S");
  std::filesystem::path path = folder / path_from_utf8(stem + ".log");
  File created;
  for (unsigned n = 2;; ++n) {
    auto made = create_new_file(path);
    if (made) {
      created = std::move(*made);
      break;
    }
    if (made.error() != EEXIST) return fail(system_error_text(made.error()));
    path = folder / path_from_utf8(stem + "_" + std::to_string(n) + ".log");
  }

  auto stream = File::into_write_stream(std::move(created));
  if (!stream) return fail(system_error_text(stream.error()));
  FilePtr file(*stream);
  std::setvbuf(file.get(), nullptr, _IOFBF, kBufferSize);
  std::string first_line;
  append_visible(first_line, header);
  first_line.push_back('\n');
  errno = 0;
  const bool written = std::fwrite(first_line.data(), 1, first_line.size(), file.get()) == first_line.size() &&
                       std::fflush(file.get()) == 0;
  if (!written) {
    const int err = errno != 0 ? errno : EIO;
    return fail(system_error_text(err));  // the file stays behind as written
  }

  LogFile::instance().replace(std::move(file));
  prune_logs(folder, path, keep);
  return path;
}

void write_log_line(std::string_view tag, std::string_view message) {
  LogFile::instance().write_line(tag, message);
}

void close_log() {
  write_log_line("", tr("── 正常結束 ──", "── Exited normally ──"));
  FilePtr file = LogFile::instance().take();
  // Closed outside the lock; nothing can write to it any more.
}

bool is_log_file(const std::filesystem::path& path) {
  // The extension of a name whose only dot is its first character is empty.
  return path.filename().extension() == ".log";
}

std::string log_header(std::string_view display_name, std::string_view version) {
  std::string header;
  header += display_name;
  header += ' ';
  header += version;
  header += " · ";
  header += platform_name();
  header += " · ";
  header += format_local_now("%Y-%m-%d %H:%M:%S");
  return header;
}

}  // namespace orvane
