/*
 * Extracts decks and clips from Arena's composition JSON. Parameters are read through param_value,
 * which accepts both a bare value and a parameter object holding "value", and walk_clips numbers
 * layers and clip slots by array position. The collect_* functions return an empty list on bad
 * JSON, while decks_of, parse_decks, fetch_decks and the REST errors of
 * fetch_connected_smpte_clips go through Result. fetch_decks parses once and reads the deck list,
 * the composition name and the SMPTE clip names from the same tree.
 */
#include "arena/composition.h"

#include <algorithm>

#include "arena/arena.h"
#include "arena/rest.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "util/utf8.h"

namespace orvane::arena {

// Gives the member's "value" when the member is an object that has one, otherwise the member
// itself: a bare value, an object without "value", or null when the key is absent.
const json::Value* param_value(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  if (member != nullptr && member->is_object()) {
    if (const json::Value* value = member->find("value")) return value;
  }
  return member;
}

namespace {

// The text of a parameter when it is a JSON string.
const std::string* param_string(const json::Value& object, std::string_view key) {
  const json::Value* v = param_value(object, key);
  // Null both when the key is missing and when the value is not a string.
  return v != nullptr && v->is_string() ? &v->as_string() : nullptr;
}

// "connected" holds something: a string other than "Empty".
bool holds_media(const json::Value& clip) {
  const std::string* connected = param_string(clip, "connected");
  // A missing or non-string "connected" counts as empty.
  return connected != nullptr && *connected != kConnectedEmpty;
}

// Calls f(layer, slot, clip object) for every clip object of every layer
// object, numbering layers and slots by their array positions from 1.
template <class F>
void walk_clips(const json::Value& root, F&& f) {
  const json::Value* layers = root.find("layers");
  if (layers == nullptr || !layers->is_array()) return;
  const json::Value::Array& layer_list = layers->as_array();
  for (std::size_t li = 0; li < layer_list.size(); ++li) {
    const json::Value* clips = layer_list[li].find("clips");
    // A layer without a clips array is skipped but still uses its number, so later layers keep
    // their positions.
    if (clips == nullptr || !clips->is_array()) continue;
    const json::Value::Array& clip_list = clips->as_array();
    for (std::size_t ci = 0; ci < clip_list.size(); ++ci) {
      // Non-object entries are skipped but still count, so slot numbers stay equal to array
      // position plus one.
      if (!clip_list[ci].is_object()) continue;
      f(static_cast<std::uint32_t>(li + 1), static_cast<std::uint32_t>(ci + 1), clip_list[ci]);
    }
  }
}

std::optional<json::Value> parse_quietly(std::string_view body) {
  auto parsed = json::parse(body);
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

std::vector<ArenaSmpteClip> smpte_clip_names_of(const json::Value& root) {
  std::vector<ArenaSmpteClip> out;
  walk_clips(root, [&](std::uint32_t layer, std::uint32_t slot, const json::Value& clip) {
    if (!holds_media(clip)) return;
    const std::string* transport = param_string(clip, "transporttype");
    // Only the "SMPTE" prefix is required here, unlike smpte_clips_of, which accepts just the
    // exact inputs 1 and 2.
    if (transport == nullptr || !transport->starts_with(kTransportSmptePrefix)) return;
    const std::string* name = param_string(clip, "name");
    // A clip without a string name gets an empty one.
    out.push_back(ArenaSmpteClip{name != nullptr ? *name : std::string(), layer, slot});
  });
  return out;
}

std::vector<SmpteClipRef> connected_smpte_clips_of(const json::Value& root) {
  std::vector<SmpteClipRef> out;
  walk_clips(root, [&](std::uint32_t layer, std::uint32_t slot, const json::Value& clip) {
    const std::string* connected = param_string(clip, "connected");
    // Requires a playing state (the "Connected" prefix) rather than merely holding media.
    if (connected == nullptr || !connected->starts_with(kConnectedPlaying)) return;
    const std::string* transport = param_string(clip, "transporttype");
    const std::uint8_t ltc = transport != nullptr ? smpte_input_of(*transport) : 0;
    // Transport types other than exactly SMPTE 1 or SMPTE 2 are dropped.
    if (ltc == 0) return;
    out.push_back(SmpteClipRef{static_cast<std::int32_t>(layer), static_cast<std::int32_t>(slot), ltc});
  });
  return out;
}

}  // namespace

std::vector<ArenaDeck> collect_decks(const json::Value::Array& decks) {
  std::vector<ArenaDeck> out;
  out.reserve(decks.size());
  for (std::size_t i = 0; i < decks.size(); ++i) {
    ArenaDeck deck;
    // Numbered by array position, since decks count from 1.
    deck.number = static_cast<std::uint32_t>(i + 1);
    if (const std::string* name = param_string(decks[i], "name")) deck.name = std::string(trim_unicode(*name));
    const json::Value* selected = param_value(decks[i], "selected");
    // Selected only for a JSON true; missing or non-bool values mean not selected.
    deck.selected = selected != nullptr && selected->is_bool() && selected->as_bool();
    out.push_back(std::move(deck));
  }
  return out;
}

Result<std::vector<ArenaDeck>> decks_of(const json::Value& root) {
  const json::Value* decks = root.find("decks");
  if (decks == nullptr || !decks->is_array()) {
    return fail(std::string(tr("Arena 的回應裡沒有 deck 清單（decks）", "Arena response has no deck list (decks)")));
  }
  return collect_decks(decks->as_array());
}

Result<std::vector<ArenaDeck>> parse_decks(std::string_view body) {
  auto parsed = json::parse(body);
  if (!parsed) return fail(tr_format_arena_not_json(parsed.error().text()));
  return decks_of(parsed.value());
}

std::vector<SmpteClipInfo> smpte_clips_of(const json::Value& root) {
  std::vector<SmpteClipInfo> out;
  walk_clips(root, [&](std::uint32_t layer, std::uint32_t slot, const json::Value& clip) {
    if (!holds_media(clip)) return;
    const std::string* transport = param_string(clip, "transporttype");
    const std::uint8_t ltc = transport != nullptr ? smpte_input_of(*transport) : 0;
    if (ltc == 0) return;
    SmpteClipInfo info;
    if (const std::string* name = param_string(clip, "name")) info.name = *name;
    info.layer = layer;
    info.clip = slot;
    info.ltc = ltc;
    // A plain JSON pointer: these members are not parameter objects.
    const json::Value* video = clip.find("video");
    const json::Value* fileinfo = video != nullptr ? video->find("fileinfo") : nullptr;
    const json::Value* duration = fileinfo != nullptr ? fileinfo->find("duration_ms") : nullptr;
    // Only a positive number is kept; otherwise the field is left unset, and timing_of then needs
    // the OSC duration answer.
    if (duration != nullptr && duration->is_number() && duration->as_double() > 0) {
      info.rest_duration_ms = duration->as_double();
    }
    out.push_back(std::move(info));
  });
  return out;
}

std::vector<SmpteClipInfo> collect_smpte_clips(std::string_view body) {
  const auto root = parse_quietly(body);
  // Bad JSON yields an empty list, the same result as a composition with no such clips.
  return root ? smpte_clips_of(*root) : std::vector<SmpteClipInfo>{};
}

std::vector<ArenaSmpteClip> collect_smpte_clip_names(std::string_view body) {
  const auto root = parse_quietly(body);
  return root ? smpte_clip_names_of(*root) : std::vector<ArenaSmpteClip>{};
}

std::vector<SmpteClipRef> collect_connected_smpte_clips(std::string_view body) {
  const auto root = parse_quietly(body);
  return root ? connected_smpte_clips_of(*root) : std::vector<SmpteClipRef>{};
}

std::pair<DeckNameMap, std::vector<std::string>> duplicate_names(const std::vector<ArenaDeck>& decks) {
  DeckNameMap names;
  std::vector<std::string> duplicates;
  for (const ArenaDeck& deck : decks) {
    // Unnamed decks neither enter the map nor count as duplicates.
    if (deck.name.empty()) continue;
    // emplace keeps the first deck's number for a repeated name; e.g. A, B, A, A gives {A→1, B→2}
    // and duplicates [A].
    const bool first = names.emplace(deck.name, deck.number).second;
    if (!first && std::find(duplicates.begin(), duplicates.end(), deck.name) == duplicates.end()) {
      duplicates.push_back(deck.name);
    }
  }
  return {std::move(names), std::move(duplicates)};
}

Result<DeckList> fetch_decks(std::string_view host, std::uint16_t port) {
  auto body = http_get_arena(host, port);
  if (!body) return fail(std::move(body).error());
  // Parsed once; the deck list, the name and the clips all read this value.
  auto parsed = json::parse(*body);
  if (!parsed) return fail(tr_format_arena_not_json(parsed.error().text()));
  const json::Value& root = parsed.value();
  auto decks = decks_of(root);
  if (!decks) return fail(std::move(decks).error());

  DeckList list;
  // A missing or non-string composition name leaves composition_name unchanged.
  if (const std::string* name = param_string(root, "name")) list.composition_name = *name;
  list.decks = std::move(decks).value();
  list.smpte_clips = smpte_clip_names_of(root);
  return list;
}

Result<std::vector<SmpteClipRef>> fetch_connected_smpte_clips(std::string_view host, std::uint16_t port) {
  auto body = http_get_arena(host, port);
  if (!body) return fail(std::move(body).error());
  // A body that is not JSON gives an empty success rather than an error, unlike fetch_decks.
  return collect_connected_smpte_clips(*body);
}

}  // namespace orvane::arena
