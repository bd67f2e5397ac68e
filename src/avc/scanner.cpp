/*
 * Finds the SMPTE-timed clips in a composition save (.avc) by plain text search, without a full
 * XML parser. read_avc reads the file up to kMaxSaveBytes, makes the text valid UTF-8 and passes
 * it to scan_avc. scan_avc cuts out each non-empty Deck element and hands its content and deck
 * number to scan_deck, which cuts out each Clip for scan_clip. scan_clip reads the clip's layer,
 * column, transport type, offset and value ranges into a ClipTiming. xml_attr, find_xml_tag and
 * xml_unescape match only exact spellings: a space before the attribute name and double quotes
 * around its value.
 */
#include "avc/scanner.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "i18n/messages.h"
#include "i18n/system_texts.h"
#include "i18n/tr.h"
#include "platform/documents.h"
#include "platform/entry_kind.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "util/utf8.h"

namespace orvane::arena {

namespace {

constexpr auto npos = std::string_view::npos;

// A composition name that stays inside the compositions folder as one
// file-name component: no separator, no NUL, and not "." or "..". Dots
// elsewhere are fine ("Act..2").
bool plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The view is built with length 3 so that it includes the NUL; the plain literal would end
  // before the NUL and never search for it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == npos;
}

// Decimal digits with one optional leading "+", no blanks, no overflow.
template <class T>
std::optional<T> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const T digit = static_cast<T>(c - '0');
    // This is value * 10 + digit <= max, rearranged so it cannot overflow. For uint8_t, "255"
    // passes: 25 <= (255 - 5) / 10 = 25. "256" fails: 25 > (255 - 6) / 10 = 24.
    if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
    value = static_cast<T>(value * 10 + digit);
  }
  return value;
}

// A 0-based index attribute as a number counted from 1; none when it is
// missing, invalid, or has no successor.
std::optional<std::uint32_t> index_from_one(std::string_view element, std::string_view name) {
  const auto text = xml_attr(element, name);
  if (!text) return std::nullopt;
  const auto index = parse_unsigned<std::uint32_t>(*text);
  // Adding 1 to the largest value would wrap to 0, so that index is refused.
  if (!index || *index == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return *index + 1;
}

// A decimal floating-point number, whole text, with an optional sign.
std::optional<double> parse_double(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes "-" but not "+", so a leading "+" is removed first, and "+-5" is refused so
    // that only one sign is accepted.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text is refused, so "1.5s" gives none instead of 1.5.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Gives none when the element is absent, or when the attribute is missing or is not a number.
std::optional<double> double_attr(std::optional<std::string_view> element, std::string_view name) {
  if (!element) return std::nullopt;
  const auto text = xml_attr(*element, name);
  return text ? parse_double(*text) : std::nullopt;
}

// The last component of a path ("\" and "/" both separate; "." components
// and trailing separators are skipped), or none when it has no file name.
std::optional<std::string_view> path_file_name(std::string_view path) {
  while (!path.empty()) {
    const std::size_t cut = path.find_last_of("/\\");
    const std::string_view last = cut == npos ? path : path.substr(cut + 1);
    path = cut == npos ? std::string_view() : path.substr(0, cut);
    if (last.empty() || last == ".") continue;
    // "a/b/" gives "b". A last real component of ".." gives none, because the name cannot be known
    // without resolving the path.
    if (last == "..") return std::nullopt;
    return last;
  }
  return std::nullopt;
}

// Uses the Name param when it is not blank after trimming, then the video file's last path
// component, then a placeholder. For example, "C:\clips\intro.mov" gives "intro.mov".
std::string clip_name(std::string_view content) {
  if (const auto param = find_xml_tag(content, "Param", "Name")) {
    if (const auto value = xml_attr(*param, "value")) {
      std::string name = xml_unescape(*value);
      if (!trim_unicode(name).empty()) return name;
    }
  }
  if (const auto video = find_xml_tag(content, "VideoFile", std::nullopt)) {
    if (const auto value = xml_attr(*video, "value")) {
      const std::string path = xml_unescape(*value);
      const auto file = path_file_name(path);
      // A path with no usable file name, such as "..", is shown whole.
      return file ? std::string(*file) : path;
    }
  }
  return std::string(tr("（無名稱）", "(no name)"));
}

// One clip of a deck, or none when it is not an SMPTE clip that fits the rules.
std::optional<ClipTiming> scan_clip(std::string_view start_tag, std::string_view content, std::uint32_t deck) {
  const auto layer = index_from_one(start_tag, "layerIndex");
  const auto column = index_from_one(start_tag, "columnIndex");
  if (!layer || !column) return std::nullopt;

  const auto transport = find_xml_tag(content, "ParamChoice", "TransportType");
  if (!transport) return std::nullopt;
  const auto transport_value = xml_attr(*transport, "value");
  if (!transport_value) return std::nullopt;
  const auto type = parse_unsigned<std::uint8_t>(*transport_value);
  // Only transport values 2 and 3 are kept. 2 maps to ltc 1 and 3 maps to ltc 2, and any other
  // value drops the clip.
  if (!type || (*type != 2 && *type != 3)) return std::nullopt;
  const std::uint8_t ltc = *type == 2 ? 1 : 2;

  const std::size_t phase = content.find("<PhaseSourceSMPTE");
  if (phase == npos) return std::nullopt;
  // The Offset is looked up only after the PhaseSourceSMPTE tag, so a same-named param earlier in
  // the clip is not taken. A missing or invalid offset counts as 0.
  const double start = double_attr(find_xml_tag(content.substr(phase), "Param", "Offset"), "value").value_or(0.0);

  const auto min_max = find_xml_tag(content, "ValueRange", "minMax");
  const auto range_min = double_attr(min_max, "min");
  const auto range_max = double_attr(min_max, "max");
  if (!range_min || !range_max) return std::nullopt;
  // The length is the minMax maximum unless a full startStop range exists. For example, startStop
  // min 2 and max 12 give a length of 10, so the clip ends at start + 10.
  double length = *range_max;
  const auto start_stop = find_xml_tag(content, "ValueRange", "startStop");
  const auto stop_min = double_attr(start_stop, "min");
  const auto stop_max = double_attr(start_stop, "max");
  if (stop_min && stop_max) length = *stop_max - *stop_min;

  return ClipTiming{clip_name(content), start, start + length, deck, *layer, *column, ltc};
}

// The clips of one deck's content, appended in file order.
void scan_deck(std::string_view deck_content, std::uint32_t deck, std::vector<ClipTiming>& out) {
  std::size_t q = 0;
  while (true) {
    const std::size_t open = deck_content.find("<Clip ", q);
    if (open == npos) return;
    const std::size_t close = deck_content.find('>', open);
    if (close == npos) return;
    const std::string_view start_tag = deck_content.substr(open, close - open + 1);
    // A self-closed Clip has no content; the search continues after it.
    if (start_tag.ends_with("/>")) {
      q = close + 1;
      continue;
    }
    // If the closing tag is missing, the content runs to the end of the deck. The search resumes
    // at the closing tag, so a later Clip is still found.
    std::size_t end = deck_content.find("</Clip>", close + 1);
    if (end == npos) end = deck_content.size();
    q = end;
    if (auto clip = scan_clip(start_tag, deck_content.substr(close + 1, end - close - 1), deck)) {
      out.push_back(std::move(*clip));
    }
  }
}

}  // namespace

std::optional<std::filesystem::path> default_compositions_folder(std::string_view composition_name) {
  if (!plain_file_name(composition_name) || !is_valid_utf8(composition_name)) return std::nullopt;
  const auto documents = documents_folder();
  if (!documents) return std::nullopt;
  const std::filesystem::path file = path_from_utf8(std::string(composition_name) + ".avc");
  // A name with a drive ("C:x") would replace the folder, not name a file in it.
  if (file.has_root_path() || file != file.filename()) return std::nullopt;
  const std::filesystem::path path = *documents / "Resolume Arena" / "Compositions" / file;
  // A link or junction there is no save of Arena's.
  const auto kind = entry_kind(path);
  // Only an existing plain file is returned; a missing entry or any other kind gives none.
  if (!kind || *kind != EntryKind::File) return std::nullopt;
  return path;
}

Result<std::vector<ClipTiming>> read_avc(const std::filesystem::path& path) {
  auto bytes = read_regular_file(path, kMaxSaveBytes);
  if (!bytes.ok()) {
    const RegularFileError& e = bytes.error();
    if (e.kind == RegularFileError::Kind::TooLarge) {
      constexpr std::uint64_t kMegabyte = 1024 * 1024;
      // Sizes are rounded up to whole megabytes. For example, 1,048,577 bytes is reported as 2.
      return fail(tr_format_save_too_large(static_cast<std::int64_t>((e.size + kMegabyte - 1) / kMegabyte),
                                           static_cast<std::int64_t>(kMaxSaveBytes / kMegabyte)));
    }
    return fail(tr_format_cannot_read_file(utf8_of(path), regular_file_error_text(e)));
  }
  return scan_avc(to_valid_utf8(*bytes));
}

std::vector<ClipTiming> scan_avc(std::string_view text) {
  std::vector<ClipTiming> clips;
  std::size_t p = 0;
  while (true) {
    const std::size_t open = text.find("<Deck ", p);
    if (open == npos) break;
    const std::size_t close = text.find('>', open);
    if (close == npos) break;
    const std::string_view start_tag = text.substr(open, close - open + 1);
    if (start_tag.ends_with("/>")) {
      p = close + 1;
      continue;
    }
    std::size_t end = text.find("</Deck>", close + 1);
    if (end == npos) end = text.size();
    p = end;
    const auto deck = index_from_one(start_tag, "deckIndex");
    // A deck without a valid deckIndex is skipped with all its clips; p has already moved past it.
    if (!deck) continue;
    scan_deck(text.substr(close + 1, end - close - 1), *deck, clips);
  }
  // Sorting happens once, after every deck has appended its clips in file order.
  sort_clip_timings(clips);
  return clips;
}

std::optional<std::string_view> xml_attr(std::string_view element, std::string_view name) {
  std::string pattern;
  pattern.reserve(name.size() + 3);
  // The leading space keeps "xname" from matching "name". The value is returned as raw text, still
  // escaped.
  pattern.append(" ").append(name).append("=\"");
  const std::size_t at = element.find(pattern);
  if (at == npos) return std::nullopt;
  const std::size_t begin = at + pattern.size();
  const std::size_t quote = element.find('"', begin);
  if (quote == npos) return std::nullopt;
  return element.substr(begin, quote - begin);
}

std::optional<std::string_view> find_xml_tag(std::string_view text, std::string_view tag,
                                             std::optional<std::string_view> required_name) {
  std::string pattern;
  pattern.reserve(tag.size() + 2);
  pattern.append("<").append(tag).append(" ");
  std::size_t from = 0;
  while (true) {
    const std::size_t open = text.find(pattern, from);
    if (open == npos) return std::nullopt;
    const std::size_t close = text.find('>', open);
    if (close == npos) return std::nullopt;
    const std::string_view element = text.substr(open, close - open + 1);
    // A tag with no name attribute gives none, which never equals required_name, so only tags that
    // carry that name match.
    if (!required_name || xml_attr(element, "name") == *required_name) return element;
    from = close + 1;
  }
}

std::string xml_unescape(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  std::string out(text);
  // Each entity is replaced throughout the text in one pass, and the text is rebuilt only when
  // that entity occurs.
  for (const auto& [entity, replacement] : kEntities) {
    std::size_t at = out.find(entity);
    if (at == npos) continue;
    std::string next;
    next.reserve(out.size());
    std::size_t from = 0;
    for (; at != npos; at = out.find(entity, from)) {
      next.append(out, from, at - from).append(replacement);
      from = at + entity.size();
    }
    next.append(out, from, npos);
    out = std::move(next);
  }
  return out;
}

}  // namespace orvane::arena
