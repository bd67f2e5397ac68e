#pragma once

// The timecode inputs' state: the badge line of an input, the input card,
// the level meter and the status log.

#include <cstddef>
#include <deque>

#include "app/app_state.h"
#include "worker/commands.h"

namespace orvane {

// The badge and warnings of one input (0 LTC 1, 1 LTC 2), added to the
// current row and kept left of `right`: a text without room is cut short
// with "…" and shows whole as its hover text.
void status_line(AppState& app, const WorkerStatus& status, std::size_t input, bool listening,
                 float right = 1e30f);
// The height of the status line (its badge's).
float status_line_height();

// A gap, the label "LTC 1" or "LTC 2", then status_line; `reference_width`
// is the readout size the main body computed.
void input_status_row(std::size_t input, float reference_width, AppState& app, const WorkerStatus& status,
                      bool listening);

// The body of the input card.
void reception_status(AppState& app, bool listening, const WorkerStatus& status);

// A 6-point-high bar across the available width.
void level_meter(float level);

// The status-log lines (newest first in `log`), oldest at the top, whole
// lines only.
void status_log_list(const std::deque<LogEntry>& log);
// The distance from one status-log line to the next.
float status_log_pitch();

}  // namespace orvane
