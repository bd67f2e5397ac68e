#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "worker/commands.h"

namespace orvane {

// The last timecode of an input ("01:02:03:04", ";" before the frames for
// drop frame); none when the input has none.
std::optional<std::string> timecode_text(const WorkerStatus& status, std::size_t input);

// The badge text of an input's state; "not started" whenever not listening.
std::string_view input_state_text(const WorkerStatus& status, std::size_t input, bool listening);

}  // namespace orvane
