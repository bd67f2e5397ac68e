/*
 * Implements the worker test helpers: decoded OSC datagrams become text lines, timecode text
 * becomes Timecode commands, and WorkerRig builds a Worker whose clock reads the rig's own time
 * point, so passes run only when the test calls them. LogCapture opens a log in a temporary
 * directory and reads its messages back by tag.
 */
#include "worker/worker_rig.h"

#include <charconv>
#include <sstream>

#include "logfile/log_file.h"
#include "show/timecode.h"

namespace orvane::test {

std::string render_datagram(const test::OscDatagram& datagram) {
  const std::optional<test::OscMessageSpec> message = datagram.decoded();
  if (!message) return "<undecodable>";
  std::string out = message->address;
  for (const test::OscValue& value : message->args) {
    out += ' ';
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      out += std::to_string(*i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      char buf[64];
      // to_chars without a format gives the shortest text that reads back as the same float;
      // res.ptr marks its end.
      const auto res = std::to_chars(buf, buf + sizeof buf, *f);
      out += "f" + std::string(buf, res.ptr);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
      out += "\"" + *s + "\"";
    } else {
      out += "?";
    }
  }
  return out;
}

std::vector<std::string> received_texts(const test::FakeArena& arena) {
  std::vector<std::string> out;
  for (const test::OscDatagram& d : arena.datagrams()) out.push_back(render_datagram(d));
  return out;
}

WorkerCommand timecode_command(std::uint64_t input, std::string_view text) {
  const std::optional<Timecode> tc = parse_timecode(text);
  EXPECT_TRUE(tc) << text;
  // A failed parse has already failed the test above, and a default Timecode lets the pass still
  // run.
  const Timecode t = tc.value_or(Timecode{});
  // Any ';' sets drop-frame, so "01:00:00;00" is drop-frame and "01:00:00:00" is not.
  return WorkerCommand::Timecode{input, t.hours, t.minutes, t.seconds, t.frames,
                                 text.find(';') != std::string_view::npos};
}

Target extra_target(const test::FakeArena& arena) {
  Target target;
  target.enabled = true;
  target.host = test::FakeArena::host();
  target.port = arena.osc_port();
  target.name = "extra";
  return target;
}

WorkerRig::WorkerRig(Options options, SocketOpener opener) {
  WorkerEnv env;
  // The clock returns now_, which only advance() moves; worker_ is declared after now_, so it is
  // destroyed first and never reads a dead clock.
  env.clock = [this] { return now_; };
  env.open_socket = std::move(opener);
  worker_ = std::make_unique<Worker>(status_, std::move(options), std::move(env));
}

Worker::PassOutcome WorkerRig::pass(std::optional<WorkerCommand> command) {
  return worker_->run_pass(std::move(command));
}

Worker::PassOutcome WorkerRig::frame(std::string_view text, std::uint64_t input) {
  return pass(timecode_command(input, text));
}

std::vector<std::string> WorkerRig::log_texts() const {
  std::vector<std::string> out;
  const WorkerStatus s = status();
  // The log is walked from its back so the result comes out oldest first.
  for (auto it = s.log.rbegin(); it != s.log.rend(); ++it) out.push_back((it->is_error ? "ERR " : "") + it->text);
  return out;
}

LogCapture::LogCapture() {
  auto opened = open_log(dir_.path(), kLogFilesKept, "worker test");
  EXPECT_TRUE(opened.ok());
  // If opening failed, path_ stays empty.
  if (opened) path_ = opened.value();
}

LogCapture::~LogCapture() { close_log(); }

std::vector<std::string> LogCapture::messages(std::string_view tag) const {
  std::vector<std::string> out;
  std::istringstream in(test::read_file(path_));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    // "HH:MM:SS.mmm TAG  message": the tag padded to 4 columns.
    if (line.size() < 18) continue;
    // The time takes columns 0–11, the tag 13–16 and the message starts at 18; "12:00:00.000 OSC
    // /go" yields tag "OSC" and message "/go", and an all-blank tag trims to "".
    std::string line_tag = line.substr(13, 4);
    while (!line_tag.empty() && line_tag.back() == ' ') line_tag.pop_back();
    if (line_tag == tag) out.push_back(line.substr(18));
  }
  return out;
}

}  // namespace orvane::test
