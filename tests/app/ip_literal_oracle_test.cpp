// The address-literal rules of the connection row against glibc's own
// parser.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "app/ip_literal.h"

namespace orvane {
namespace {

TEST(IpLiteral, AgreesWithTheSystemsAddressParser) {
  // inet_pton reads address literals only (it never looks a name up) and
  // knows exactly these text forms: an independent oracle on random texts
  // built from the characters addresses are made of.
  const std::string alphabet = "0123456789abcdefABCDEFg:.:.%[]";
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const char* seeds[] = {"::ffff:1.2.3.4", "1:2:3:4:5:6:7:8", "10.0.0.1", "fe80::1", "1:2:3:4:5:6:1.2.3.4"};
  int valid = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (i % 2 == 0) {
      text = seeds[next() % std::size(seeds)];
      for (int edits = 1 + static_cast<int>(next() % 3); edits > 0; --edits) {
        const std::size_t at = next() % (text.size() + 1);
        switch (next() % 3) {
          case 0: text.insert(at, 1, alphabet[next() % alphabet.size()]); break;
          case 1: if (at < text.size()) text.erase(at, 1); break;
          default: if (at < text.size()) text[at] = alphabet[next() % alphabet.size()]; break;
        }
      }
    } else {
      const std::size_t length = next() % 20;
      for (std::size_t k = 0; k < length; ++k) text.push_back(alphabet[next() % alphabet.size()]);
    }
    unsigned char buffer[16];
    const bool v4 = inet_pton(AF_INET, text.c_str(), buffer) == 1;
    const bool v6 = inet_pton(AF_INET6, text.c_str(), buffer) == 1;
    ASSERT_EQ(is_ipv4_literal(text), v4) << '"' << text << '"';
    ASSERT_EQ(is_ipv6_literal(text), v6) << '"' << text << '"';
    valid += v4 || v6;
  }
  EXPECT_GT(valid, 5000) << "the texts should hold a fair share of addresses";
}

}  // namespace
}  // namespace orvane
