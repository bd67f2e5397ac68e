#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "osc/osc.h"
#include "support/liblo_oracle.h"
#include "support/peers.h"

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

}  // namespace

void PrintTo(const OscReply& r, std::ostream* os) { *os << r.address << " = " << r.value; }

namespace {

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A message as liblo serialises it: `types` names the arguments, T and N
// take no value.
Bytes liblo_message(const char* path, const char* types, std::vector<test::OscValue> values = {}) {
  return bytes_of(test::liblo_message_bytes({path, types, std::move(values)}));
}

// A bundle holding one message (address, int) inside `depth` bundles.
Bytes liblo_nested(int depth, const char* path, int value) {
  test::LibloBundle inner{0, 1, {{path, "i", {value}}}, {}};
  for (int d = 1; d < depth; ++d) inner = test::LibloBundle{0, 1, {}, {inner}};
  return bytes_of(test::liblo_bundle_bytes(inner));
}

Bytes liblo_bundle(std::vector<test::LibloMessage> messages) {
  return bytes_of(test::liblo_bundle_bytes({0, 1, std::move(messages), {}}));
}

// Decodes from a heap block of exactly the packet's size, so reading past its
// end is caught by AddressSanitizer.
std::vector<OscReply> decode_exact(const Bytes& packet) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[packet.size() > 0 ? packet.size() : 1]);
  if (!packet.empty()) std::memcpy(copy.get(), packet.data(), packet.size());
  return decode_osc_replies(std::span<const std::uint8_t>(copy.get(), packet.size()));
}

TEST(DecodeOscReplies, FirstNumericArgumentOfLibloMessages) {
  ORVANE_SKIP_WITHOUT_PEERS();
  struct Case {
    Bytes packet;
    std::vector<OscReply> replies;
  };
  const Case cases[] = {
      {liblo_message("/composition/layers/1/clips/2/transport/position", "f", {0.25f}), {{"/composition/layers/1/clips/2/transport/position", 0.25}}},
      {liblo_message("/a", "i", {-7}), {{"/a", -7}}},
      {liblo_message("/a", "h", {std::int64_t{1} << 40}), {{"/a", 1099511627776.0}}},
      {liblo_message("/a", "d", {12.5}), {{"/a", 12.5}}},
      {liblo_message("/a", "sssi", {"x", "four", "", 3}), {{"/a", 3}}},  // strings before the number skipped
      {liblo_message("/a", "if", {1, 2.0f}), {{"/a", 1}}},
      {liblo_message("/a", "T"), {}},
      {liblo_message("/a", "Ni", {4}), {}},  // another tag before the number ends the message
      {liblo_message("/a", ""), {}},
      {liblo_message("/a", "s", {"only text"}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_exact(c.packet), c.replies);
}

TEST(DecodeOscReplies, LibloBundles) {
  ORVANE_SKIP_WITHOUT_PEERS();
  const Bytes two = liblo_bundle({{"/one", "sf", {"name", 1.5f}}, {"/two", "i", {9}}});
  EXPECT_EQ(decode_exact(two), (std::vector<OscReply>{{"/one", 1.5}, {"/two", 9}}));

  // Four nested bundles still yield the message; five yield nothing.
  EXPECT_EQ(decode_exact(liblo_nested(1, "/n", 1)), (std::vector<OscReply>{{"/n", 1}}));
  EXPECT_EQ(decode_exact(liblo_nested(4, "/n", 4)), (std::vector<OscReply>{{"/n", 4}}));
  EXPECT_EQ(decode_exact(liblo_nested(5, "/n", 5)), std::vector<OscReply>{});
}

TEST(DecodeOscReplies, BundleElementsThatDoNotFit) {
  // A good element, then one whose size runs past the end: only the first counts.
  ORVANE_SKIP_WITHOUT_PEERS();
  Bytes packet = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const Bytes msg = liblo_message("/a", "i", {2});
  const auto put_size = [&](std::size_t n) {
    for (int s = 24; s >= 0; s -= 8) packet.push_back(static_cast<std::uint8_t>(n >> s));
  };
  put_size(msg.size());
  packet.insert(packet.end(), msg.begin(), msg.end());
  put_size(1000);
  packet.insert(packet.end(), msg.begin(), msg.end());
  EXPECT_EQ(decode_exact(packet), (std::vector<OscReply>{{"/a", 2}}));

  // Shorter than 20 bytes: nothing.
  EXPECT_TRUE(decode_exact(Bytes(packet.begin(), packet.begin() + 19)).empty());
}

TEST(DecodeOscReplies, TruncatedInputNeverReadsPast) {
  // Every prefix of messages and bundles decodes without an over-read; a
  // message cut inside its number yields nothing.
  ORVANE_SKIP_WITHOUT_PEERS();
  const Bytes bundle = liblo_bundle({{"/long/address", "sd", {"abc", 3.5}}});
  for (const Bytes& full : {liblo_message("/a", "i", {1}), liblo_message("/abcd", "sh", {"xyz", std::int64_t{5}}), bundle}) {
    ASSERT_FALSE(decode_exact(full).empty());
    for (std::size_t n = 0; n < full.size(); ++n) {
      const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_TRUE(decode_exact(cut).empty()) << "prefix of " << n << " bytes";
    }
  }
  // The edge case by name: an "i" tag with only two data bytes.
  const Bytes two_bytes = {'/', 'a', 0, 0, ',', 'i', 0, 0, 0, 1};
  EXPECT_TRUE(decode_exact(two_bytes).empty());
}

TEST(DecodeOscReplies, InvalidUtf8AddressIsReplaced) {
  const Bytes packet = {'/', 0xFF, 'a', 0, ',', 'i', 0, 0, 0, 0, 0, 3};
  EXPECT_EQ(decode_exact(packet), (std::vector<OscReply>{{"/\xEF\xBF\xBD" "a", 3}}));
}

TEST(ReadOscString, PositionsAndBounds) {
  const Bytes b = {'a', 'b', 'c', 0, 'a', 'b', 'c', 'd', 0, 0, 0, 0, 0, 'x'};
  EXPECT_EQ(read_osc_string(b, 0), (std::pair<std::string, std::size_t>{"abc", 4}));
  EXPECT_EQ(read_osc_string(b, 4), (std::pair<std::string, std::size_t>{"abcd", 12}));
  EXPECT_EQ(read_osc_string(b, 12), (std::pair<std::string, std::size_t>{"", 16}));  // next position may pass the end
  EXPECT_FALSE(read_osc_string(b, 13).has_value());  // no NUL before the end
  EXPECT_FALSE(read_osc_string(b, 14).has_value());
  EXPECT_FALSE(read_osc_string(b, 100).has_value());
}

}  // namespace
}  // namespace orvane
