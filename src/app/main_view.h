#pragma once

// The rules behind the main window's body and top bar: the size and places
// of the big timecode readouts, the project title and its save state, the
// playing banner and the height of the cue area.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "worker/commands.h"

namespace orvane {

// The readouts' font size S for `count` readouts (1 or 2) in `available_width`
// points, where `w72` is the width of "00:00:00:00" in the timecode font at
// 72 pt: between 36 and 72.
float readout_size(float available_width, int count, float w72);

// Where the transport's parts go. Inputs are in screen points.
struct TransportInput {
  float left = 0;
  float top = 0;
  float right = 0;
  int count = 1;                    // readouts shown
  float size = 72;                  // S
  float text_height = 0;            // h: height of readout 1's text
  std::vector<float> text_widths;   // w_i of each readout's text
  float auto_label_width = 0;       // wA: "Auto trigger" at 14 pt
  float auto_state_width = 0;       // wS: the switch's state text at 12 pt
};

struct ReadoutArea {
  float x = 0;      // left edge of the area
  float width = 0;  // min(right − x, max(w, 360))
};

struct TransportLayout {
  float height = 0;  // H
  std::vector<ReadoutArea> readouts;
  float text_shift = 0;  // readout 1's text moves left by this much
  bool divider = false;
  float divider_x = 0;
  float divider_top = 0;
  float divider_bottom = 0;
  // The 240 × 40 auto-trigger block.
  float switch_left = 0;
  float switch_top = 0;
};

TransportLayout transport_layout(const TransportInput& in);

// The state text under "Auto trigger".
std::string_view auto_trigger_state_text(bool armed);
std::string_view auto_trigger_label();

// The title of the menu row: "Untitled", or the project's file stem.
std::string project_title(const AppState& app);

enum class SaveState { None, Saved, Unsaved };

// Whether the show equals its saved project; nothing is shown for a show
// without a project that is empty or equals its saved hash. A project is not
// saved either while a field holds typed text that is not yet its value
// (`typed_text_pending`): the file does not hold what the window shows.
SaveState save_state(const AppState& app, bool typed_text_pending = false);

// What the banner names, in cue-list order, for the cues playing now: each
// one's label, or its time when the label is empty.
std::vector<std::string> playing_banner(const AppState& app, const WorkerStatus& status);

// One run of the banner in one colour: the arrow, the cues and a closing
// "…" in warn, each " + " between two cues in the main text colour.
struct BannerSpan {
  std::string text;
  bool joint = false;  // a " + "
  bool operator==(const BannerSpan&) const = default;
};

struct FittedBanner {
  std::string whole;               // "▶ a + b", every playing cue named
  std::vector<BannerSpan> spans;   // what is drawn; empty when nothing fits
  bool cut = false;                // the spans end in "…": not every cue is shown
};

// The banner for the cues of `parts` (playing_banner) in `room` points,
// `measure` giving a text's width: whole when it fits, otherwise cut short
// where the room ends with "…" after it, wherever the cut falls (inside a
// cue, a " + " or right after either). Nothing is drawn when not even "▶ …"
// fits.
FittedBanner fit_playing_banner(const std::vector<std::string>& parts, float room,
                                const std::function<float(std::string_view)>& measure);

// The cue area's height: the space left above the log (2 × item spacing + 55
// when the log is shown), at least 160.
float cue_area_height(float available_height, bool show_log, float item_spacing_y);

}  // namespace orvane
