#include "util/control_pictures.h"

#include <algorithm>
#include <array>

#include "util/utf8.h"

namespace orvane {
namespace {

// Pictures are three bytes long: E2 90 80 (U+2400) to E2 90 A1 (U+2421).
constexpr unsigned char kPictureLead0 = 0xE2;
constexpr unsigned char kPictureLead1 = 0x90;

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

std::string without_control_pictures(std::string_view shown, std::string_view before) {
  // Which control character each picture's last byte stands for, where
  // `before` holds that character.
  std::array<int, 0x22> back{};
  back.fill(-1);
  for (char c : before) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_control_character(byte)) back[control_picture(byte) - U'\u2400'] = byte;
  }
  std::string out;
  out.reserve(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i + 2 < shown.size() && static_cast<unsigned char>(shown[i]) == kPictureLead0 &&
        static_cast<unsigned char>(shown[i + 1]) == kPictureLead1) {
      const unsigned index = static_cast<unsigned char>(shown[i + 2]) - 0x80u;
      if (index < back.size() && back[index] >= 0) {
        out.push_back(static_cast<char>(back[index]));
        i += 2;
        continue;
      }
    }
    out.push_back(shown[i]);
  }
  return out;
}

}  // namespace orvane
