/*
 * Converts between UTF-8 and code points, UTF-16 and Latin-1, and trims or cuts UTF-8 text without
 * splitting a character. utf8_sequence_at alone judges what is well-formed; decode_utf8,
 * is_valid_utf8, to_valid_utf8 and trim_unicode step through text by what it reports, directly or
 * through decode_utf8, while append_utf8 does the encoding for the converters. Ill-formed input is
 * read or written as U+FFFD, except that utf8_of_utf16 can refuse a lone surrogate.
 */
#include "util/utf8.h"

namespace orvane {

// One to four bytes by the code point's range; U+00E9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 |
// 0x29 = 0xA9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

Utf8Sequence utf8_sequence_at(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {1, true};
  // Length of the sequence and the range its second byte must lie in (which
  // keeps out overlong forms, surrogates and what lies above U+10FFFF).
  std::size_t need = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  // Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF, and a continuation byte found where a character should
  // start, fall to the one-byte ill-formed case below.
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return {1, false};
  }
  // The longest well-formed start of a sequence counts as one.
  std::size_t j = i + 1;
  // A cut-off sequence counts its lead and the continuation bytes that passed: E3 81 followed by
  // "A" is two ill-formed bytes, and "A" is then read on its own.
  for (std::size_t k = 0; k < need; ++k, ++j) {
    if (j >= s.size()) return {j - i, false};
    const auto c = static_cast<unsigned char>(s[j]);
    if (c < (k == 0 ? lo : 0x80) || c > (k == 0 ? hi : 0xBF)) return {j - i, false};
  }
  return {need + 1, true};
}

char32_t decode_utf8(std::string_view s, std::size_t i, std::size_t& len) {
  const Utf8Sequence seq = utf8_sequence_at(s, i);
  len = 1;
  // Unlike to_valid_utf8, an ill-formed sequence advances one byte only, so a cut-off E3 81
  // decodes as two U+FFFD.
  if (!seq.well_formed) return 0xFFFD;
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (seq.length == 1) return b0;
  static constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  // kLeadBits keeps the payload bits of the lead byte for each sequence length; C3 A9 gives (0x03
  // << 6) | 0x29 = U+00E9.
  char32_t cp = b0 & kLeadBits[seq.length];
  for (std::size_t k = 1; k < seq.length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  len = seq.length;
  return cp;
}

bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Sequence seq = utf8_sequence_at(s, i);
    if (!seq.well_formed) return false;
    i += seq.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view s) {
  if (is_valid_utf8(s)) return std::string(s);
  std::string out;
  // Each U+FFFD takes three bytes where the bad sequence may have taken one, so some room is kept
  // for growth.
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Sequence seq = utf8_sequence_at(s, i);
    if (seq.well_formed) {
      out.append(s.substr(i, seq.length));
    } else {
      append_utf8(out, 0xFFFD);
    }
    i += seq.length;
  }
  return out;
}

std::optional<std::string> utf8_of_utf16(std::wstring_view units, bool exact) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The cast keeps the low 16 bits of each wchar_t. A high surrogate followed by a low one makes
    // one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    const char32_t u = static_cast<char16_t>(units[i]);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) {
      const char32_t low = static_cast<char16_t>(units[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    const bool lone = u >= 0xD800 && u <= 0xDFFF;
    if (lone && exact) return std::nullopt;
    append_utf8(out, lone ? char32_t{0xFFFD} : u);
  }
  return out;
}

bool is_unicode_space(char32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t len;
    const char32_t cp = decode_utf8(s, begin, len);
    if (!is_unicode_space(cp)) break;
    begin += len;
  }
  std::size_t end = s.size();
  // Stepping back over at most three continuation bytes finds where the last character starts;
  // when what decodes there does not end exactly at `end`, or is no space, trimming stops.
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    std::size_t len;
    const char32_t cp = decode_utf8(s, start, len);
    if (start + len != end || !is_unicode_space(cp)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

std::string_view utf8_prefix(std::string_view s, std::size_t max_bytes) {
  if (s.size() <= max_bytes) return s;
  // s[max_bytes] exists since the text is longer; cut moves back onto the lead byte of the
  // character it falls in, which is left out: "aé" (61 C3 A9) cut to 2 bytes gives "a".
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut);
}

void latin1_to_text(std::string_view bytes, std::string& text) {
  // Bytes 0x80 to 0xFF become two-byte sequences, so the text grows by one byte for each of them.
  for (const char c : bytes) append_utf8(text, static_cast<unsigned char>(c));
}

}  // namespace orvane
