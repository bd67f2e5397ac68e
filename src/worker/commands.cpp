#include "worker/commands.h"

#include "logfile/log_file.h"
#include "platform/local_time.h"

namespace orvane {

LtcSink timecode_sink(CommandSender sender) {
  // A closed channel means the worker has ended: the frame is dropped.
  return [sender = std::move(sender)](const LtcFrame& frame) { (void)sender.send(WorkerCommand::Timecode(frame)); };
}

void push_status_log(WorkerStatus& status, std::string_view text, bool is_error) {
  // The log file gets every line, in publishing order; its lock nests inside
  // the status mutex the caller holds.
  write_log_line(is_error ? "ERR" : "", text);
  status.log.push_front(LogEntry{format_local_now("%H:%M:%S"), std::string(text), is_error});
  while (status.log.size() > kStatusLogCapacity) status.log.pop_back();
}

}  // namespace orvane
