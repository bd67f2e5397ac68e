/*
 * Works out, without drawing, what each row of the cue table shows. cue_table_frame gathers once
 * per frame the values that all rows share: the live value and rate of both inputs, whether the
 * LTC column shows and whether anything plays. cue_passed, row_opacity and countdown_text then
 * read that frame for each row. The end-time helpers keep a clip cue's end on its own layer,
 * reading layer 0 as 1. The deck helpers choose between a number field and a combo text, and
 * capitalized shapes the column headers.
 */
#include "app/cue_fields.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/app_state.h"
#include "app/shared_lists.h"
#include "arena/generate.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "show/timecode.h"
#include "util/utf8.h"

namespace orvane {
namespace {

// The rate the setting names; automatic detection counts as 30.
std::uint32_t setting_fps(FpsMode fps) { return fixed_frame_rate(fps).value_or(30); }

}  // namespace

// Frames take the hundredths place, so values compare in time order while frames stay below 100.
// Example: 01:02:03:04 gives ((1×60+2)×60+3)×100+4 = 372304.
std::optional<std::uint64_t> live_value(const LtcInputStatus& input) {
  if (!input.timecode) return std::nullopt;
  const Timecode& tc = *input.timecode;
  return ((std::uint64_t{tc.hours} * 60 + tc.minutes) * 60 + tc.seconds) * 100 + tc.frames;
}

CueTableFrame cue_table_frame(const Settings& settings, const WorkerStatus& status) {
  CueTableFrame frame;
  // For each of the two inputs: its live value, and the rate it reports, else the setting's fixed
  // rate, else 30.
  for (std::size_t i = 0; i < 2; ++i) {
    frame.live[i] = live_value(status.inputs[i]);
    frame.fps[i] = status.inputs[i].fps.value_or(setting_fps(settings.fps));
  }
  frame.ltc2_on = settings.ltc2;
  // The LTC column is needed when the second input is on, or when some cue still follows LTC 2
  // while that input is off.
  frame.ltc_column = settings.ltc2 || std::any_of(settings.cues.begin(), settings.cues.end(),
                                                  [](const Cue& c) { return cue_input(c) == 1; });
  frame.any_playing = !status.playing_ids.empty();
  return frame;
}

std::uint8_t shown_ltc(const Cue& cue) { return cue_input(cue) == 1 ? 2 : 1; }

bool cue_playing(const Cue& cue, const WorkerStatus& status) {
  return std::find(status.playing_ids.begin(), status.playing_ids.end(), cue.id) != status.playing_ids.end();
}

bool cue_passed(const Cue& cue, bool playing, const CueTableFrame& frame) {
  if (playing) return false;
  // cue_input gives the index (0 or 1) of the input whose live value the cue's time is compared
  // with; a time that does not parse never counts as passed.
  const std::optional<std::uint64_t>& live = frame.live[cue_input(cue)];
  if (!live) return false;
  const std::optional<Timecode> tc = parse_timecode(cue.time);
  return tc && *live >= tc_value(*tc);
}

float row_opacity(bool playing, bool passed, bool any_playing, bool skip) {
  float opacity = 1.0f;
  if (!playing) {
    if (passed) {
      opacity = 0.3f;
    } else if (any_playing) {
      opacity = 0.85f;
    }
  }
  // The skip factor comes last, so a passed row that is skipped gets 0.3 × 0.4 = 0.12.
  if (skip) opacity *= 0.4f;
  return opacity;
}

std::optional<std::string> countdown_text(const Cue& cue, bool playing, const CueTableFrame& frame) {
  if (!playing) return std::nullopt;
  // Only the end times firing uses: a column's, a clip's on its own layer.
  std::vector<LayerEnd> used;
  // Any other action leaves `used` empty.
  if (cue.action == Action::Column) {
    used = cue.ends;
  } else if (cue.action == Action::Clip) {
    // Layer 0 is read as layer 1, as in the end field.
    const std::uint32_t layer = std::max<std::uint32_t>(cue.layer, 1);
    std::copy_if(cue.ends.begin(), cue.ends.end(), std::back_inserter(used),
                 [layer](const LayerEnd& end) { return end.layer == layer; });
  }
  const std::int64_t latest = latest_end_value(used, -1);
  // No usable end among those used: nothing to count down to.
  if (latest < 0) return std::nullopt;
  const std::size_t input = cue_input(cue);
  if (!frame.live[input]) return std::nullopt;
  // In frames of the input's rate, exactly: seconds × f + frames.
  const std::int64_t f = frame.fps[input] == 0 ? 1 : frame.fps[input];
  const auto live = static_cast<std::int64_t>(*frame.live[input]);
  const std::int64_t end_frames = (latest / 100) * f + latest % 100;
  const std::int64_t live_frames = (live / 100) * f + live % 100;
  const std::int64_t left = end_frames - live_frames;
  // Partial seconds round up, and an end already passed shows 0. Example at 25 fps: an end of
  // 00:01:10:05 is 70×25+5 = 1755 frames and a live 00:01:05:20 is 65×25+20 = 1645, so left is
  // 110, seconds is (110+24)/25 = 5, and the text is "-0:05".
  const std::int64_t seconds = left <= 0 ? 0 : (left + f - 1) / f;
  char text[48];
  std::snprintf(text, sizeof text, "-%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return std::string(text);
}

// ---- end times

std::string end_field_value(const Cue& cue) {
  const std::uint32_t layer = std::max<std::uint32_t>(cue.layer, 1);
  for (const LayerEnd& end : cue.ends) {
    if (end.layer != layer) continue;
    // Only the first end on the layer counts; a blank one shows as empty rather than as its
    // spaces.
    if (trim_unicode(end.time).empty()) return "";
    return end.time;
  }
  return "";
}

bool set_layer_end(Cue& cue, std::string_view typed) {
  // The field left as it was keeps the stored time byte for byte; only a
  // time typed loses the spaces around it.
  if (typed == end_field_value(cue)) return false;
  const std::string text(trim_unicode(typed));
  if (text == end_field_value(cue)) return false;
  const std::uint32_t layer = std::max<std::uint32_t>(cue.layer, 1);
  // Every end on the layer goes, not only the shown one, so the layer is left with exactly one
  // end, appended behind the other layers' ends, or with none when the text is empty.
  std::erase_if(cue.ends, [layer](const LayerEnd& end) { return end.layer == layer; });
  if (!text.empty()) cue.ends.push_back(LayerEnd{layer, text});
  return true;
}

void follow_layer_change(Cue& cue, std::uint32_t old_layer) {
  // Only clip cues move an end; any other action keeps its ends where they are.
  if (cue.action != Action::Clip) return;
  const std::uint32_t from = std::max<std::uint32_t>(old_layer, 1);
  const std::uint32_t to = std::max<std::uint32_t>(cue.layer, 1);
  if (from == to) return;
  // Only the end the clip used moves: the first of its old layer. Ends kept
  // for a switch back to a column stay on their layers, so a clip dragged
  // across them and back leaves them as they were.
  const auto own = std::find_if(cue.ends.begin(), cue.ends.end(), [from](const LayerEnd& e) { return e.layer == from; });
  if (own == cue.ends.end()) return;
  // The index is taken before the erase so that, when the new layer has no end yet, the moved end
  // keeps the old one's place. Example: ends [1:a, 2:b] with the layer moved from 1 to 3 give
  // [3:a, 2:b]; moved from 1 to 2 they give [2:a, 2:b].
  const std::ptrdiff_t at = own - cue.ends.begin();
  LayerEnd moved{to, std::move(own->time)};
  cue.ends.erase(own);
  const auto first_on_new =
      std::find_if(cue.ends.begin(), cue.ends.end(), [to](const LayerEnd& e) { return e.layer == to; });
  // Ahead of any end the new layer had, so that it is the one shown and used.
  cue.ends.insert(first_on_new == cue.ends.end() ? cue.ends.begin() + at : first_on_new,
                  std::move(moved));
}

std::string ends_tooltip(const std::vector<LayerEnd>& ends) {
  // An empty list gets its own sentence instead of a heading with no lines under it.
  if (ends.empty()) return std::string(tr("沒有設播完時間", "No end times set"));
  std::string text(tr("到了就清除那一層：", "Each layer is cleared at its end:"));
  for (const std::string& line : layer_end_lines(ends)) {
    text += '\n';
    text += line;
  }
  return text;
}

std::vector<LayerEnd> deck_cue_timecodes(const std::vector<arena::ClipTiming>& clips, const Cue& cue,
                                         std::uint32_t fps) {
  const std::uint32_t layer = std::max<std::uint32_t>(cue.layer, 1);
  const bool whole_column = cue.action == Action::Column;
  std::vector<LayerEnd> ends;
  for (const arena::ClipTiming& clip : clips) {
    if (clip.column != cue.column) continue;
    // A column cue takes the end of every clip in its column, each tagged with the clip's own
    // layer; any other action takes only the clips on the cue's layer, with 0 read as 1.
    if (!whole_column && clip.layer != layer) continue;
    // clip.end is converted by ms_to_timecode at the given rate.
    ends.push_back(LayerEnd{clip.layer, arena::ms_to_timecode(clip.end, fps)});
  }
  return ends;
}

// ---- fades

const char* fade_seconds_format(float seconds) { return seconds > 0.0f ? "%.1fs" : "–"; }

bool fade_in_allowed(const Cue& cue) { return cue_uses_fade_in(cue); }

bool fade_out_allowed(const Cue& cue) { return cue_uses_fade_out(cue); }

// ---- the deck cell

bool deck_cell_is_combo(const Cue& cue, const std::vector<arena::ArenaDeck>& decks) {
  // The combo is used whenever there is a list to choose from or the cue already holds a name; a
  // name that is blank after trimming counts as none.
  return !decks.empty() || !trim_unicode(cue.deckName).empty();
}

DeckCellText deck_cell_text(const Cue& cue, const std::vector<arena::ArenaDeck>& decks) {
  DeckCellText out;
  const std::string_view name = trim_unicode(cue.deckName);
  std::string hint;
  // Three cases. With no name, only the number shows. With a name but no deck list read, "?"
  // stands for the number. With a list, the trimmed name is matched exactly and shows the deck's
  // number, or "?" and the warning tone when no deck has that name.
  if (name.empty()) {
    out.closed = tr_format_number_only(cue.deck);
    hint = tr("只用編號", "Number only");
  } else if (decks.empty()) {
    out.closed = "? · " + std::string(name);
    hint = tr_format_deck_by_name_hint(name);
  } else {
    const auto found =
        std::find_if(decks.begin(), decks.end(), [name](const arena::ArenaDeck& d) { return d.name == name; });
    if (found != decks.end()) {
      out.closed = std::to_string(found->number) + " · " + std::string(name);
      hint = tr_format_deck_by_name_hint(name);
    } else {
      out.closed = "? · " + std::string(name);
      out.tone = DeckTextTone::Warn;
      hint = tr_format_deck_name_missing_in_arena(name, cue.deck);
    }
  }
  out.hover = out.closed + "\n" + hint;
  return out;
}

namespace {

// Maps one code point to its capital for the Latin blocks below and returns any other unchanged; a
// to z and the Latin-1 small letters lie 32 above their capitals.
char32_t upper_latin(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // Latin Extended-A: pairs of capital and small letter, the capital first,
  // except from U+0139 to U+0148 and from U+0179 to U+017E.
  if (c >= 0x0100 && c <= 0x017F) {
    const bool capital_odd = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    // These three have no capital partner in the block and stay as they are.
    if (c == 0x0138 || c == 0x0149 || c == 0x017F) return c;
    // Example: U+0101 is odd and outside the swapped ranges, so it becomes U+0100; U+013A lies in
    // the first swapped range and is even, so it becomes U+0139.
    if (capital_odd ? c % 2 == 0 : c % 2 == 1) return c - 1;
    return c;
  }
  if (c == 0x01A1 || c == 0x01B0) return c - 1;  // ơ, ư
  // Latin Extended Additional (the Vietnamese letters with two marks).
  if (c >= 0x1E00 && c <= 0x1EFF && c % 2 == 1 && !(c >= 0x1E96 && c <= 0x1E9F)) return c - 1;
  return c;
}

}  // namespace

std::string capitalized(std::string_view text) {
  if (text.empty()) return {};
  std::size_t len = 1;
  // len comes back as the first code point's byte length, which cuts the rest of the text off
  // unchanged.
  const char32_t first = decode_utf8(text, 0, len);
  // Nothing to change: the text is returned as given, byte for byte.
  if (upper_latin(first) == first) return std::string(text);
  std::string out;
  append_utf8(out, upper_latin(first));
  out += text.substr(len);
  return out;
}

std::array<std::string, kCueColumnSlots> cue_column_titles() {
  const std::string_view labels[kCueColumnSlots] = {
      {},
      tr("編號", "No."),
      {},
      tr("時間碼", "Timecode"),
      {},
      "LTC",
      tr("動作", "Action"),
      "Deck",
      "Layer",
      tr("Column/格", "Col/Slot"),
      tr("播完", "Ends"),
      tr("淡入 / 淡出", "Fade in / out"),
      {},
  };
  std::array<std::string, kCueColumnSlots> headers;
  // Empty slots stay empty, since capitalized returns an empty string for them.
  for (std::size_t i = 0; i < kCueColumnSlots; ++i) headers[i] = capitalized(labels[i]);
  return headers;
}

}  // namespace orvane
