#pragma once

// Address texts typed by the operator: an IPv4 or IPv6 literal and nothing
// else. Only the text is looked at; no name is ever looked up.

#include <string_view>

namespace orvane {

// Four dot-separated decimal fields of one to three digits, each at most 255,
// without a leading zero unless the field is "0".
bool is_ipv4_literal(std::string_view text);

// The text forms of an IPv6 address: eight groups of one to four hex digits,
// one "::" standing for one or more zero groups, and a dotted IPv4 form as
// the last 32 bits. No brackets, zone or port.
bool is_ipv6_literal(std::string_view text);

// The text, without white space at either end, is an IPv4 or IPv6 literal.
bool is_ip_literal(std::string_view text);

}  // namespace orvane
