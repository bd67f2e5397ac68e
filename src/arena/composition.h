#pragma once

// Reading Arena's composition document (the REST answer): the decks, the
// composition's name and its SMPTE-driven clips.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "arena/smpte_clips.h"
#include "json/value.h"
#include "util/result.h"

namespace orvane::arena {

// One deck of the composition: its trimmed name (empty when the name is no
// string), its number (position in "decks", from 1) and whether Arena has
// it selected.
struct ArenaDeck {
  std::string name;
  std::uint32_t number = 0;
  bool selected = false;

  bool operator==(const ArenaDeck&) const = default;
};

// One SMPTE-driven clip of the composition, by name (unchanged), layer and
// clip slot.
struct ArenaSmpteClip {
  std::string name;
  std::uint32_t layer = 0;
  std::uint32_t clip = 0;

  bool operator==(const ArenaSmpteClip&) const = default;
};

// What one read of the deck list gives.
struct DeckList {
  std::string composition_name;
  std::vector<ArenaDeck> decks;
  std::vector<ArenaSmpteClip> smpte_clips;

  bool operator==(const DeckList&) const = default;
};

// One SMPTE clip as the OSC clip-timing query needs it.
struct SmpteClipInfo {
  std::string name;
  std::uint32_t layer = 0;
  std::uint32_t clip = 0;
  std::uint8_t ltc = 0;
  // The media's duration from the document, when it is a number above 0.
  std::optional<double> rest_duration_ms;

  bool operator==(const SmpteClipInfo&) const = default;
};

// Deck name → deck number, as the worker looks names up.
using DeckNameMap = std::unordered_map<std::string, std::uint32_t>;

// The member `key` of an object, or the member's own "value" when the member
// is an object that has one (Arena wraps values in parameter objects).
// nullptr when missing or when `object` is no object.
const json::Value* param_value(const json::Value& object, std::string_view key);

// Fetches the composition and reads decks, name and SMPTE clips.
Result<DeckList> fetch_decks(std::string_view host, std::uint16_t port);

// The decks of a composition document; fails when the body is not JSON or
// has no "decks" array.
Result<std::vector<ArenaDeck>> parse_decks(std::string_view body);

// The decks of a parsed composition document; fails when it has no "decks"
// array.
Result<std::vector<ArenaDeck>> decks_of(const json::Value& root);

// The decks of a "decks" array, every element numbered by its position.
std::vector<ArenaDeck> collect_decks(const json::Value::Array& decks);

// The clips on "SMPTE 1" or "SMPTE 2" that hold media, with their timing
// data; empty when the body is no composition.
std::vector<SmpteClipInfo> collect_smpte_clips(std::string_view body);

// The same clips from an already parsed composition document.
std::vector<SmpteClipInfo> smpte_clips_of(const json::Value& root);

// The clips whose transport type starts with "SMPTE" and that hold media.
std::vector<ArenaSmpteClip> collect_smpte_clip_names(std::string_view body);

// Name → number of the first deck with each non-empty name, and the names
// more than one deck uses (each once, in order of their first repeat).
std::pair<DeckNameMap, std::vector<std::string>> duplicate_names(const std::vector<ArenaDeck>& decks);

}  // namespace orvane::arena
