/*
 * Builds the small lists and values that several panels share: timecode texts and their tones for
 * the big display, the latest or earliest of end times and entries, cues made from generated
 * entries, and short label texts for decks, clips and layer ends. Each function is independent and
 * reads only its arguments, apart from the translated layer-end line and the status lookup that
 * the display texts go through. The only state passed between calls is the running cue number,
 * which `cue_from_generated` advances through its reference argument.
 */
#include "app/shared_lists.h"

#include <algorithm>

#include "app/status_text.h"
#include "i18n/messages.h"
#include "show/timecode.h"

namespace orvane {

std::int64_t latest_end_value(const std::vector<LayerEnd>& ends, std::int64_t floor) {
  // Start at `floor` so that an empty list, or a list with no parsable entry, returns `floor`
  // unchanged.
  std::int64_t latest = floor;
  for (const LayerEnd& end : ends) {
    const std::optional<Timecode> tc = parse_timecode(end.time);
    // A parsed timecode has hours below 24, so its value fits easily.
    if (tc) latest = std::max(latest, static_cast<std::int64_t>(tc_value(*tc)));
  }
  return latest;
}

std::string max_text(const std::vector<std::string>& texts, std::string first) {
  // std::string compares as unsigned bytes.
  for (const std::string& text : texts) {
    // Equal texts also replace `first`, which changes nothing. Example: {"00:10:00:00",
    // "01:00:00:00"} with first "00:59:59:24" gives "01:00:00:00".
    if (text >= first) first = text;
  }
  return first;
}

Cue cue_from_generated(const arena::GeneratedCue& entry, std::uint64_t& number, std::uint32_t fps,
                       std::uint32_t deck, const std::string& deck_name, std::uint8_t colour) {
  // Every generated cue gets an id of its own, as any new cue does: ids made
  // from the entry alone would be shared by matching clips on two decks.
  Cue cue = new_cue();
  cue.num = std::to_string(number);
  // The caller's counter advances once per cue, so a batch of entries gets consecutive numbers,
  // such as 7, 8 and 9.
  ++number;
  cue.time = arena::ms_to_timecode(entry.time_ms, fps);
  // Only the whole-column kind becomes a column action; every other kind fires a single clip.
  cue.action = entry.kind == arena::GeneratedCue::kPlayWholeColumn ? Action::Column : Action::Clip;
  cue.deck = deck;
  cue.deckName = deck_name;
  cue.layer = std::max<std::uint32_t>(entry.layer, 1);
  cue.column = entry.column;
  cue.label = entry.label;
  // Any value of 2 or above maps to input 2, and 0 or 1 maps to input 1.
  cue.ltc = entry.ltc >= 2 ? 2 : 1;
  cue.color = colour;
  return cue;
}

std::vector<std::string> deck_pair_texts(const std::vector<arena::ArenaDeck>& decks) {
  std::vector<std::string> texts;
  texts.reserve(decks.size());
  for (const arena::ArenaDeck& d : decks) texts.push_back(std::to_string(d.number) + " " + d.name);
  return texts;
}

std::vector<std::string> layer_end_lines(const std::vector<LayerEnd>& ends) {
  std::vector<std::string> lines;
  lines.reserve(ends.size());
  for (const LayerEnd& end : ends) lines.push_back(tr_format_layer_ends(end.layer, end.time));
  return lines;
}

std::vector<std::string> clip_tag_texts(const std::vector<arena::ClipTiming>& clips) {
  std::vector<std::string> texts;
  texts.reserve(clips.size());
  for (const arena::ClipTiming& c : clips) texts.push_back("L" + std::to_string(c.layer) + " " + c.name);
  return texts;
}

std::pair<std::int64_t, std::int32_t> earliest_entry(
    const std::vector<std::pair<std::int64_t, std::int32_t>>& entries, std::pair<std::int64_t, std::int32_t> first) {
  // Pairs compare by the first value and then the second, and `std::min` keeps the current value
  // on a tie. Example: {5, 2} and {5, 1} give {5, 1}.
  for (const auto& entry : entries) first = std::min(first, entry);
  return first;
}

std::vector<TimecodeDisplay> timecode_displays(const WorkerStatus& status, std::size_t count, bool shown) {
  std::vector<TimecodeDisplay> displays;
  // Inputs that the status does not report are never padded with entries, so the result can be
  // shorter than `count`.
  const std::size_t n = std::min(count, status.inputs.size());
  displays.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<std::string> text = shown ? timecode_text(status, i) : std::nullopt;
    if (!text) {
      displays.push_back({"--:--:--:--", TimecodeTone::Idle});
      continue;
    }
    // Any state other than Lost counts as live while a timecode exists.
    const TimecodeTone tone = status.inputs[i].state == LtcState::Lost ? TimecodeTone::Lost : TimecodeTone::Live;
    displays.push_back({std::move(*text), tone});
  }
  return displays;
}

}  // namespace orvane
