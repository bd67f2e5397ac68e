#pragma once
// (temporary stand-in until the shared lists land)
#include <string>
#include <vector>
#include "worker/commands.h"
namespace orvane {
enum class TimecodeTone { Live, Lost, Idle };
struct TimecodeDisplay { std::string text; TimecodeTone tone; };
std::vector<TimecodeDisplay> timecode_displays(const WorkerStatus& status, std::size_t count, bool shown);
}
