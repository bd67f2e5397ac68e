/*
 * Turns OSC messages into wire bytes and display text, parses typed command text into messages,
 * and decodes incoming packets into replies. Typed text flows parse_osc_command, then token_arg
 * per token, to an OscMessage that encode_osc lays out in one pre-sized, zero-filled buffer.
 * Incoming bytes flow decode_osc_replies, then decode_packet (bundles recursing up to
 * kMaxBundleDepth), then decode_message, with read_osc_string reading each padded text. No state
 * is shared between calls.
 */
#include "osc/osc.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "util/utf8.h"

namespace orvane {

namespace {

// Length of a text with its NUL terminator and padding to a multiple of 4.
std::size_t padded_size(std::size_t n) { return n + 4 - (n % 4); }

// The shortest digits that read back as the same float, written positionally
// without an exponent: 1 for 1.0, 0.5, 1000000000000000000000 for 1e21.
void append_float_text(std::string& out, float v) {
  char buf[32];
  // With no precision given, scientific to_chars writes the shortest digits that read back as the
  // same float. Example: 0.00125 gives "1.25e-03", so digits "125", exp -3, point -2, and the
  // output is "0.00125".
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  if (res.ec != std::errc() || e == std::string_view::npos) {  // inf, nan
    out += sci;
    return;
  }
  std::string_view mantissa = sci.substr(0, e);
  if (mantissa.starts_with('-')) {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  int exp = 0;
  // from_chars accepts no leading '+', so it is stepped over; a '-' exponent is parsed as is.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);
  // The value is 0.digits × 10^(exp + 1).
  const int point = exp + 1;
  const int n = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    // Example: 12.5 gives "1.25e+01", point 2 and n 3, so "12" then "." then "5".
    out.append(digits, static_cast<std::size_t>(point));
  }
}

}  // namespace

void encode_osc(const OscMessage& message, OscBytes& out) {
  // Address, then the tag text (',' plus one letter per argument), each padded; ints and floats
  // take 4 bytes. Example: "/a" with one int is 4 + 4 + 4 = 12 bytes.
  std::size_t size = padded_size(message.address.size()) + padded_size(1 + message.args.size());
  for (const OscArg& arg : message.args) {
    size += arg.is_str() ? padded_size(arg.as_str().size()) : 4;
  }
  // Zero-filled once, so every padding byte is already in place; no
  // allocation when the buffer's capacity suffices.
  out.assign(size, 0);
  std::uint8_t* p = out.data();
  // Copies only the text bytes; the NUL and the padding are the zeros left by assign.
  const auto put_text = [&p](std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += padded_size(text.size());
  };
  const auto put_u32 = [&p](std::uint32_t v) {
    // Big-endian, the byte order OSC uses on the wire.
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
    p += 4;
  };

  put_text(message.address);
  std::uint8_t* tags = p;
  *tags++ = ',';
  // Tag letters must follow the same order as the values written below, since a reader pairs them
  // by position.
  for (const OscArg& arg : message.args) *tags++ = arg.is_int() ? 'i' : arg.is_float() ? 'f' : 's';
  p += padded_size(1 + message.args.size());
  for (const OscArg& arg : message.args) {
    switch (arg.kind()) {
      case OscArg::Kind::Int:
        // A negative int keeps its two's-complement bits through the cast.
        put_u32(static_cast<std::uint32_t>(arg.as_int()));
        break;
      case OscArg::Kind::Float:
        put_u32(std::bit_cast<std::uint32_t>(arg.as_float()));
        break;
      case OscArg::Kind::Str:
        put_text(arg.as_str());
        break;
    }
  }
}

OscBytes encode_osc(const OscMessage& message) {
  OscBytes out;
  encode_osc(message, out);
  return out;
}

std::string osc_display_text(const OscMessage& message) {
  std::string out = message.address;
  for (const OscArg& arg : message.args) {
    out.push_back(' ');
    switch (arg.kind()) {
      case OscArg::Kind::Int:
        out += std::to_string(arg.as_int());
        break;
      case OscArg::Kind::Float:
        append_float_text(out, arg.as_float());
        break;
      case OscArg::Kind::Str:
        // Strings are wrapped in quotes as they stand, with no escaping.
        out.push_back('"');
        out += arg.as_str();
        out.push_back('"');
        break;
    }
  }
  return out;
}

namespace {

// Decodes the code point at s[i] (malformed bytes count as one character)
// and reports whether it is Unicode white space.
bool space_at(std::string_view s, std::size_t i, std::size_t& len) {
  return is_unicode_space(decode_utf8(s, i, len));
}

bool all_digits(std::string_view s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Classifies one unquoted token. Examples: "-12" gives Int; "3000000000" gives Str; "1.5" gives
// Float; "1." gives Str, since a digit must follow the dot; "-" gives Str.
OscArg token_arg(std::string_view token) {
  const std::string_view body = token.starts_with('-') ? token.substr(1) : token;
  if (!body.empty() && all_digits(body)) {
    std::int32_t v = 0;
    const auto res = std::from_chars(token.data(), token.data() + token.size(), v);
    if (res.ec == std::errc() && res.ptr == token.data() + token.size()) return OscArg::Int(v);
    return OscArg::Str(std::string(token));  // does not fit 32 bits
  }
  const std::size_t dot = body.find('.');
  if (dot != std::string_view::npos && all_digits(body.substr(0, dot)) && dot + 1 < body.size() &&
      all_digits(body.substr(dot + 1))) {
    float v = 0;
    const auto res = std::from_chars(token.data(), token.data() + token.size(), v, std::chars_format::fixed);
    if (res.ptr == token.data() + token.size()) {
      if (res.ec == std::errc::result_out_of_range) {
        // Beyond the float range: the nearest float is infinity when the
        // whole part is not zero, else zero.
        const bool negative = token.starts_with('-');
        // Example: "1" followed by forty zeros and ".0" becomes infinity, while "0." followed by
        // fifty zeros and "1" becomes zero.
        const bool huge = body.substr(0, dot).find_first_not_of('0') != std::string_view::npos;
        v = huge ? std::numeric_limits<float>::infinity() : 0.0f;
        if (negative) v = -v;
        return OscArg::Float(v);
      }
      if (res.ec == std::errc()) return OscArg::Float(v);
    }
  }
  return OscArg::Str(std::string(token));
}

}  // namespace

// Returns nullopt when the trimmed text is empty or does not start with '/'. The address runs up
// to the first Unicode space. A quote opens a string only at the start of a token; an unclosed
// quote takes the rest of the line.
std::optional<OscMessage> parse_osc_command(std::string_view text) {
  const std::string_view t = trim_unicode(text);
  if (t.empty() || t.front() != '/') return std::nullopt;

  OscMessage msg;
  std::size_t i = 0;
  std::size_t len = 0;
  while (i < t.size() && !space_at(t, i, len)) i += len;
  msg.address = std::string(t.substr(0, i));

  for (;;) {
    while (i < t.size() && space_at(t, i, len)) i += len;
    if (i >= t.size()) break;
    if (t[i] == '"') {
      const std::size_t close = t.find('"', i + 1);
      if (close == std::string_view::npos) {
        msg.args.push_back(OscArg::Str(std::string(t.substr(i + 1))));
        break;
      }
      msg.args.push_back(OscArg::Str(std::string(t.substr(i + 1, close - i - 1))));
      i = close + 1;
      continue;
    }
    const std::size_t start = i;
    while (i < t.size() && !space_at(t, i, len)) i += len;
    msg.args.push_back(token_arg(t.substr(start, i - start)));
  }
  return msg;
}

std::optional<std::pair<std::string, std::size_t>> read_osc_string(std::span<const std::uint8_t> bytes,
                                                                     std::size_t pos) {
  // Returns the text and the offset after its padding, or nullopt when no NUL follows pos. Bytes
  // that are not valid UTF-8 are decoded one sequence at a time and re-encoded.
  if (pos >= bytes.size()) return std::nullopt;
  const auto* begin = bytes.data() + pos;
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(begin, 0, bytes.size() - pos));
  if (nul == nullptr) return std::nullopt;
  const std::size_t n = static_cast<std::size_t>(nul - begin);
  const std::string_view raw(reinterpret_cast<const char*>(begin), n);
  std::string text;
  if (is_valid_utf8(raw)) {
    text.assign(raw);
  } else {
    text.reserve(n + 8);
    std::size_t i = 0;
    while (i < n) {
      std::size_t len = 1;
      append_utf8(text, decode_utf8(raw, i, len));
      i += len;
    }
  }
  // The padding always includes at least one NUL. Example: n 5 or n 4 both advance pos by 8. The
  // returned offset can lie past the end of bytes, which callers must check.
  return std::pair{std::move(text), pos + 4 * (n / 4) + 4};
}

namespace {

constexpr int kMaxBundleDepth = 4;

std::uint64_t read_be(std::span<const std::uint8_t> b, std::size_t pos, std::size_t n) {
  std::uint64_t v = 0;
  // Big-endian read of n bytes; the caller has already checked that they fit.
  for (std::size_t k = 0; k < n; ++k) v = (v << 8) | b[pos + k];
  return v;
}

void decode_message(std::span<const std::uint8_t> p, std::vector<OscReply>& out) {
  auto address = read_osc_string(p, 0);
  if (!address) return;
  const auto tags = read_osc_string(p, address->second);
  if (!tags) return;
  // The tags were read as text; take the raw bytes again so that a replaced
  // invalid byte does not shift them.
  const std::size_t tag_begin = address->second;
  const auto* tag_ptr = p.data() + tag_begin;
  // memchr cannot return null here, because reading the tags already found their NUL.
  const std::size_t tag_len =
      static_cast<std::size_t>(static_cast<const std::uint8_t*>(std::memchr(tag_ptr, 0, p.size() - tag_begin)) - tag_ptr);
  std::size_t pos = tags->second;
  // Checks pos against the size first, because a string's padded end can pass the end of p.
  const auto fits = [&](std::size_t n) { return pos <= p.size() && p.size() - pos >= n; };
  // Starts at 1 to skip the ','. String arguments are skipped, and the first numeric argument
  // becomes the only reply for this message; an unknown tag or a short buffer yields none.
  for (std::size_t k = 1; k < tag_len; ++k) {
    double value;
    switch (tag_ptr[k]) {
      case 's': {
        const auto s = read_osc_string(p, pos);
        if (!s) return;
        pos = s->second;
        continue;
      }
      case 'i':
        if (!fits(4)) return;
        // The cast to int32 restores the sign before widening to double.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(read_be(p, pos, 4)));
        break;
      case 'f':
        if (!fits(4)) return;
        value = std::bit_cast<float>(static_cast<std::uint32_t>(read_be(p, pos, 4)));
        break;
      case 'h':
        if (!fits(8)) return;
        // An int64 beyond 2^53 loses low digits when converted to double.
        value = static_cast<double>(static_cast<std::int64_t>(read_be(p, pos, 8)));
        break;
      case 'd':
        if (!fits(8)) return;
        value = std::bit_cast<double>(read_be(p, pos, 8));
        break;
      default:
        return;
    }
    out.push_back(OscReply{std::move(address->first), value});
    return;
  }
}

// A bundle is an 8-byte marker, an 8-byte time tag, then elements that each have a 4-byte size. At
// least one size field is required, hence the 20-byte minimum. Packets nested deeper than
// kMaxBundleDepth below the top are dropped.
void decode_packet(std::span<const std::uint8_t> p, int depth, std::vector<OscReply>& out) {
  if (depth > kMaxBundleDepth) return;
  static constexpr std::uint8_t kBundle[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0};
  if (p.size() >= 8 && std::memcmp(p.data(), kBundle, 8) == 0) {
    if (p.size() < 20) return;
    std::size_t pos = 16;  // after the marker and the time tag
    while (p.size() - pos >= 4) {
      const std::size_t size = static_cast<std::size_t>(read_be(p, pos, 4));
      pos += 4;
      // An element whose size runs past the end stops the bundle; earlier elements keep their
      // replies.
      if (size > p.size() - pos) break;
      decode_packet(p.subspan(pos, size), depth + 1, out);
      pos += size;
    }
    return;
  }
  decode_message(p, out);
}

}  // namespace

std::vector<OscReply> decode_osc_replies(std::span<const std::uint8_t> packet) {
  std::vector<OscReply> out;
  decode_packet(packet, 0, out);
  return out;
}

}  // namespace orvane
