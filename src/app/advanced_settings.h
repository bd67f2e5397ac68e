#pragma once

// The rules behind the Advanced settings window: the ranges its number
// fields keep to, the second timecode input switch and the log folder.

#include <cstdint>
#include <string>

namespace orvane {

struct AppState;

// A closed range of whole numbers that typed or dragged values are held in.
struct IntRange {
  std::int64_t min = 0;
  std::int64_t max = 0;

  constexpr std::int64_t clamp(std::int64_t value) const { return value < min ? min : value > max ? max : value; }
};

inline constexpr IntRange kDeckDelayRange{0, 1000};      // ms
inline constexpr IntRange kLookaheadRange{-10, 10};      // frames
inline constexpr IntRange kLossTimeoutRange{100, 5000};  // ms
inline constexpr IntRange kPortRange{1, 65535};

// The "Clear all" address a new show has.
std::string default_clear_address();

// Switches the second timecode input on or off: marks the settings changed
// and restarts a running listen so that it picks the input up or drops it
// at once. The worker's options are not touched.
void set_second_ltc_input(AppState& app, bool on);

// Creates the log folder (with its parents; a failure is ignored) and shows
// it in the file manager (a failure to start it is ignored). Nothing when
// there is no log folder.
void open_logs_folder(AppState& app);

}  // namespace orvane
