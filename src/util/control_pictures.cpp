#include "util/control_pictures.h"

#include <algorithm>
#include <vector>

#include "util/utf8.h"

namespace orvane {
namespace {

constexpr std::size_t kControls = 33;

// 0 to 31, and 32 for DEL.
std::size_t control_number(unsigned char c) { return c == 0x7F ? 32 : c; }
unsigned char control_of(std::size_t number) { return number == 32 ? 0x7F : static_cast<unsigned char>(number); }

// The private-use characters, in the order they are tried as stand-ins.
struct Range {
  char32_t first;
  char32_t last;
};
constexpr Range kPrivateUse[] = {{0xE000, 0xF8FF}, {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD}};

bool is_private_use(char32_t c) {
  return std::any_of(std::begin(kPrivateUse), std::end(kPrivateUse),
                     [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// True when the byte starts a character that may be private-use: U+E000 to
// U+FFFF (EE, EF) or planes 15 and 16 (F3, F4).
bool may_start_private_use(unsigned char byte) { return byte == 0xEE || byte == 0xEF || byte == 0xF3 || byte == 0xF4; }

// Calls `on(c, begin, length)` for each private-use character of `text`,
// and `other(begin, length)` for each run of other bytes.
template <class OnPrivate, class OnOther>
void scan(std::string_view text, OnPrivate on, OnOther other) {
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!may_start_private_use(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    const Utf8Sequence seq = utf8_sequence_at(text, i);
    std::size_t len = seq.length;
    const char32_t c = seq.well_formed ? decode_utf8(text, i, len) : 0;
    if (seq.well_formed && is_private_use(c)) {
      if (i > run) other(run, i - run);
      on(c, i, seq.length);
      run = i + seq.length;
    }
    i += seq.length;
  }
  if (text.size() > run) other(run, text.size() - run);
}

}  // namespace

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return is_control_character(static_cast<unsigned char>(c)); });
}

char32_t control_picture(unsigned char c) { return c == 0x7F ? U'\u2421' : U'\u2400' + c; }

std::string with_control_pictures(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  // A control byte never stands inside a longer UTF-8 sequence.
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_control_character(byte)) {
      append_utf8(out, control_picture(byte));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

char32_t usual_stand_in(unsigned char c) { return U'\uF780' + static_cast<char32_t>(control_number(c)); }

std::optional<ControlStandIns> ControlStandIns::for_text(std::string_view text) {
  std::vector<char32_t> held;
  scan(text, [&](char32_t c, std::size_t, std::size_t) { held.push_back(c); }, [](std::size_t, std::size_t) {});
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  auto taken = [&](char32_t c) { return std::binary_search(held.begin(), held.end(), c); };

  bool holds[kControls] = {};
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_control_character(byte)) holds[control_number(byte)] = true;
  }
  ControlStandIns s;
  std::vector<std::size_t> without;
  for (std::size_t n = 0; n < kControls; ++n) {
    if (!holds[n]) continue;
    const char32_t usual = usual_stand_in(control_of(n));
    if (taken(usual)) {
      without.push_back(n);
    } else {
      s.stand_in_[n] = usual;
    }
  }
  // The usual ones the text holds are replaced by the first private-use
  // characters that are neither in the text nor usual stand-ins.
  std::size_t range = 0;
  char32_t next = kPrivateUse[0].first;
  for (const std::size_t n : without) {
    for (;;) {
      if (range == std::size(kPrivateUse)) return std::nullopt;
      if (next > kPrivateUse[range].last) {
        if (++range < std::size(kPrivateUse)) next = kPrivateUse[range].first;
        continue;
      }
      const char32_t c = next++;
      if (taken(c) || (c >= usual_stand_in(0) && c <= usual_stand_in(0x7F))) continue;
      s.stand_in_[n] = c;
      break;
    }
  }
  return s;
}

std::string ControlStandIns::shown(std::string_view text) const {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_control_character(byte)) {
      // Only a control character the edit began with has a stand-in; no
      // other can come into the edit (typing and pasting bring none).
      const char32_t stand_in = stand_in_[control_number(byte)];
      append_utf8(out, stand_in != 0 ? stand_in : control_picture(byte));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool ControlStandIns::is_stand_in(char32_t c) const {
  return c != 0 && std::find(stand_in_.begin(), stand_in_.end(), c) != stand_in_.end();
}

namespace {

// `shown` with each stand-in of `stand_in` replaced by what `write(out,
// control character)` appends.
template <class Write>
std::string replace_stand_ins(std::string_view shown, const std::array<char32_t, kControls>& stand_in, Write write) {
  std::string out;
  out.reserve(shown.size());
  scan(
      shown,
      [&](char32_t c, std::size_t begin, std::size_t length) {
        const auto at = std::find(stand_in.begin(), stand_in.end(), c);
        if (at != stand_in.end()) {
          write(out, control_of(static_cast<std::size_t>(at - stand_in.begin())));
        } else {
          out.append(shown.substr(begin, length));
        }
      },
      [&](std::size_t begin, std::size_t length) { out.append(shown.substr(begin, length)); });
  return out;
}

}  // namespace

std::string ControlStandIns::taken_back(std::string_view shown) const {
  return replace_stand_ins(shown, stand_in_,
                           [](std::string& out, unsigned char control) { out.push_back(static_cast<char>(control)); });
}

std::string ControlStandIns::pictured(std::string_view shown) const {
  return replace_stand_ins(shown, stand_in_,
                           [](std::string& out, unsigned char control) { append_utf8(out, control_picture(control)); });
}

}  // namespace orvane
