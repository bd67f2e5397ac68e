#pragma once

// What the cue table shows in its rows, worked out without drawing: the live
// timecode of each input, whether a cue has passed, the opacity of a row,
// the countdown of a playing cue, the texts of the deck, fade and end cells,
// and the end times a cue takes from the SMPTE clips of an Arena deck.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arena/clip_timing.h"
#include "arena/composition.h"
#include "show/cue.h"
#include "show/settings.h"
#include "worker/commands.h"

namespace orvane {

// The values every row of one frame shares.
struct CueTableFrame {
  // The live time value of LTC 1 and LTC 2, when the input has a timecode.
  std::array<std::optional<std::uint64_t>, 2> live{};
  // The frame rate of each input: the rate in use, else the setting's
  // (automatic counts as 30).
  std::array<std::uint32_t, 2> fps{30, 30};
  bool ltc_column = false;  // the LTC column is shown
  bool ltc2_on = false;     // the second input is on
  bool any_playing = false;
};

CueTableFrame cue_table_frame(const Settings& settings, const WorkerStatus& status);

// What the LTC toggle shows: 2 when the cue follows LTC 2 (cue_input), else 1.
std::uint8_t shown_ltc(const Cue& cue);

// ((hours × 60 + minutes) × 60 + seconds) × 100 + frames of the input's last
// timecode; none without one.
std::optional<std::uint64_t> live_value(const LtcInputStatus& input);

bool cue_playing(const Cue& cue, const WorkerStatus& status);

// Not playing, the cue's input has a live value, its time parses and the live
// value has reached it.
bool cue_passed(const Cue& cue, bool playing, const CueTableFrame& frame);

// Opacity of a row: a playing row 1; otherwise 0.3 when passed, else 0.85
// while any cue plays; a skipped row 0.4 of that.
float row_opacity(bool playing, bool passed, bool any_playing, bool skip);

// "-m:ss" to the latest end time that parses among those firing uses (a
// column's, a clip's on its own layer), while the cue plays and its input
// has a live value; none otherwise.
std::optional<std::string> countdown_text(const Cue& cue, bool playing, const CueTableFrame& frame);

// ---- end times

// The end time shown in a play-clip cue's end field: the first end of the
// cue's own layer (0 counting as 1), "" when there is none or it is blank.
std::string end_field_value(const Cue& cue);
// The end field was left with `typed`: the ends of the cue's layer are
// replaced by the trimmed text (removed when it is empty). False, and the cue
// unchanged, when the text as typed or trimmed equals the value shown.
bool set_layer_end(Cue& cue, std::string_view typed);
// The layer of a cue changed from `old_layer`: a play-clip cue's end time
// belongs to its clip, so the end it used (the first of the old layer) moves
// to the new one, ahead of any end the new layer had; the other ends stay.
void follow_layer_change(Cue& cue, std::uint32_t old_layer);

// The hover text of the end cell.
std::string ends_tooltip(const std::vector<LayerEnd>& ends);

// The end times a cue takes from the SMPTE clips of one deck: the clips in
// the cue's column (and, unless it plays the whole column, on its layer),
// each clip's end as timecode at `fps`.
std::vector<LayerEnd> deck_cue_timecodes(const std::vector<arena::ClipTiming>& clips, const Cue& cue,
                                         std::uint32_t fps);

// ---- fades

// How a fade of `seconds` is shown, as a printf format for that one value:
// "–" for 0 or less, else the seconds with one decimal and "s" ("1.5s").
const char* fade_seconds_format(float seconds);
// The fades a cue's action uses when it fires (cue_uses_fade_in/out): a
// play-clip cue can always fade in, a play-column cue only with end times; a
// clear-layer cue fades out, and a column or clip with an end time of its
// own can.
bool fade_in_allowed(const Cue& cue);
bool fade_out_allowed(const Cue& cue);

// ---- the deck cell

enum class DeckTextTone : std::uint8_t { Normal, Warn };

struct DeckCellText {
  std::string closed;  // the closed combo box's text, uncut
  DeckTextTone tone = DeckTextTone::Normal;
  std::string hover;   // the closed text, a line break and the hint
  bool operator==(const DeckCellText&) const = default;
};

// The combo box form of the deck cell (a deck name is set or deck names were
// read); false for the plain number field.
bool deck_cell_is_combo(const Cue& cue, const std::vector<arena::ArenaDeck>& decks);
DeckCellText deck_cell_text(const Cue& cue, const std::vector<arena::ArenaDeck>& decks);

// `text` with its first letter capitalised: Latin letters with their accents
// (Vietnamese among them); other scripts stay as they are. The cue table's
// column headers are shown so in every language.
std::string capitalized(std::string_view text);

// The cue table's column headers, one per slot of its rows (empty where a
// slot has none), as the table shows them: capitalised, in the UI language.
// The User guide names each column by its header.
inline constexpr std::size_t kCueColumnSlots = 13;
std::array<std::string, kCueColumnSlots> cue_column_titles();

}  // namespace orvane
