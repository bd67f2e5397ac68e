#include "app/ip_literal.h"

#include <cstddef>
#include <optional>

#include "util/utf8.h"

namespace orvane {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_ipv4_field(std::string_view f) {
  if (f.empty() || f.size() > 3) return false;
  for (char c : f) {
    if (!is_digit(c)) return false;
  }
  if (f.size() > 1 && f.front() == '0') return false;
  int value = 0;
  for (char c : f) value = value * 10 + (c - '0');
  return value <= 255;
}

// The number of 16-bit groups in a colon-separated run of groups (empty: 0),
// the last of which may be an IPv4 form (two groups) when `v4_tail` allows;
// none when the run is malformed.
std::optional<std::size_t> count_groups(std::string_view run, bool v4_tail) {
  if (run.empty()) return 0;
  std::size_t groups = 0;
  for (;;) {
    const std::size_t colon = run.find(':');
    const std::string_view group = run.substr(0, colon);
    const bool last = colon == std::string_view::npos;
    if (last && v4_tail && group.find('.') != std::string_view::npos) {
      if (!is_ipv4_literal(group)) return std::nullopt;
      return groups + 2;
    }
    if (group.empty() || group.size() > 4) return std::nullopt;
    for (char c : group) {
      if (!is_hex_digit(c)) return std::nullopt;
    }
    ++groups;
    if (last) return groups;
    run.remove_prefix(colon + 1);
  }
}

}  // namespace

bool is_ipv4_literal(std::string_view text) {
  for (int field = 0; field < 4; ++field) {
    const std::size_t dot = text.find('.');
    if ((field < 3) == (dot == std::string_view::npos)) return false;
    if (!is_ipv4_field(text.substr(0, dot))) return false;
    if (field < 3) text.remove_prefix(dot + 1);
  }
  return true;
}

bool is_ipv6_literal(std::string_view text) {
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    const std::optional<std::size_t> groups = count_groups(text, true);
    return groups && *groups == 8;
  }
  const std::string_view left = text.substr(0, gap);
  const std::string_view right = text.substr(gap + 2);
  // A second "::", or a third colon next to it, leaves an empty group.
  const std::optional<std::size_t> before = count_groups(left, false);
  const std::optional<std::size_t> after = count_groups(right, true);
  if (!before || !after) return false;
  // "::" stands for at least one group of zeros.
  return *before + *after <= 7;
}

bool is_ip_literal(std::string_view text) {
  const std::string_view t = trim_unicode(text);
  return is_ipv4_literal(t) || is_ipv6_literal(t);
}

}  // namespace orvane
