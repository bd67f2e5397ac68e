#include "app/shared_lists.h"
#include "app/status_text.h"
namespace orvane {
std::vector<TimecodeDisplay> timecode_displays(const WorkerStatus& status, std::size_t count, bool shown) {
  std::vector<TimecodeDisplay> out;
  for (std::size_t i = 0; i < count && i < 2; ++i) {
    auto t = timecode_text(status, i);
    if (shown && t) out.push_back({*t, status.inputs[i].state == LtcState::Lost ? TimecodeTone::Lost : TimecodeTone::Live});
    else out.push_back({"--:--:--:--", TimecodeTone::Idle});
  }
  return out;
}
}
