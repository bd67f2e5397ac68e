#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstring>
#include <memory>

#include "osc/osc.h"

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

}  // namespace

void PrintTo(const OscReply& r, std::ostream* os) { *os << r.address << " = " << r.value; }

namespace {

Bytes take(void* data, size_t size) {
  Bytes out(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  std::free(data);
  return out;
}

Bytes liblo_message(const char* path, const char* types, ...) {
  lo_message m = lo_message_new();
  va_list ap;
  va_start(ap, types);
  for (const char* t = types; *t; ++t) {
    switch (*t) {
      case 'i': lo_message_add_int32(m, va_arg(ap, int)); break;
      case 'f': lo_message_add_float(m, static_cast<float>(va_arg(ap, double))); break;
      case 'd': lo_message_add_double(m, va_arg(ap, double)); break;
      case 'h': lo_message_add_int64(m, va_arg(ap, long long)); break;
      case 's': lo_message_add_string(m, va_arg(ap, const char*)); break;
      case 'T': lo_message_add_true(m); break;
      case 'N': lo_message_add_nil(m); break;
    }
  }
  va_end(ap);
  size_t size = 0;
  void* data = lo_message_serialise(m, path, nullptr, &size);
  Bytes out = take(data, size);
  lo_message_free(m);
  return out;
}

// A bundle holding one message (address, int) inside `depth` bundles.
Bytes liblo_nested(int depth, const char* path, int value) {
  lo_timetag now{0, 1};
  lo_bundle outer = lo_bundle_new(now);
  lo_bundle inner = outer;
  for (int d = 1; d < depth; ++d) {
    lo_bundle b = lo_bundle_new(now);
    lo_bundle_add_bundle(inner, b);
    inner = b;
  }
  lo_message m = lo_message_new();
  lo_message_add_int32(m, value);
  lo_bundle_add_message(inner, path, m);
  size_t size = 0;
  void* data = lo_bundle_serialise(outer, nullptr, &size);
  Bytes out = take(data, size);
  lo_bundle_free_recursive(outer);
  return out;
}

// Decodes from a heap block of exactly the packet's size, so reading past its
// end is caught by AddressSanitizer.
std::vector<OscReply> decode_exact(const Bytes& packet) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[packet.size() > 0 ? packet.size() : 1]);
  if (!packet.empty()) std::memcpy(copy.get(), packet.data(), packet.size());
  return decode_osc_replies(std::span<const std::uint8_t>(copy.get(), packet.size()));
}

TEST(DecodeOscReplies, FirstNumericArgumentOfLibloMessages) {
  struct Case {
    Bytes packet;
    std::vector<OscReply> replies;
  };
  const Case cases[] = {
      {liblo_message("/composition/layers/1/clips/2/transport/position", "f", 0.25), {{"/composition/layers/1/clips/2/transport/position", 0.25}}},
      {liblo_message("/a", "i", -7), {{"/a", -7}}},
      {liblo_message("/a", "h", 1LL << 40), {{"/a", 1099511627776.0}}},
      {liblo_message("/a", "d", 12.5), {{"/a", 12.5}}},
      {liblo_message("/a", "sssi", "x", "four", "", 3), {{"/a", 3}}},  // strings before the number skipped
      {liblo_message("/a", "if", 1, 2.0), {{"/a", 1}}},
      {liblo_message("/a", "T"), {}},
      {liblo_message("/a", "Ni", 4), {}},  // another tag before the number ends the message
      {liblo_message("/a", ""), {}},
      {liblo_message("/a", "s", "only text"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_exact(c.packet), c.replies);
}

TEST(DecodeOscReplies, LibloBundles) {
  lo_bundle b = lo_bundle_new(LO_TT_IMMEDIATE);
  lo_message m1 = lo_message_new();
  lo_message_add_string(m1, "name");
  lo_message_add_float(m1, 1.5f);
  lo_message m2 = lo_message_new();
  lo_message_add_int32(m2, 9);
  lo_bundle_add_message(b, "/one", m1);
  lo_bundle_add_message(b, "/two", m2);
  size_t size = 0;
  void* data = lo_bundle_serialise(b, nullptr, &size);
  const Bytes two = take(data, size);
  lo_bundle_free_recursive(b);
  EXPECT_EQ(decode_exact(two), (std::vector<OscReply>{{"/one", 1.5}, {"/two", 9}}));

  // Four nested bundles still yield the message; five yield nothing.
  EXPECT_EQ(decode_exact(liblo_nested(1, "/n", 1)), (std::vector<OscReply>{{"/n", 1}}));
  EXPECT_EQ(decode_exact(liblo_nested(4, "/n", 4)), (std::vector<OscReply>{{"/n", 4}}));
  EXPECT_EQ(decode_exact(liblo_nested(5, "/n", 5)), std::vector<OscReply>{});
}

TEST(DecodeOscReplies, BundleElementsThatDoNotFit) {
  // A good element, then one whose size runs past the end: only the first counts.
  Bytes packet = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const Bytes msg = liblo_message("/a", "i", 2);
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
  lo_bundle b = lo_bundle_new(LO_TT_IMMEDIATE);
  lo_message m = lo_message_new();
  lo_message_add_string(m, "abc");
  lo_message_add_double(m, 3.5);
  lo_bundle_add_message(b, "/long/address", m);
  size_t size = 0;
  void* data = lo_bundle_serialise(b, nullptr, &size);
  const Bytes bundle = take(data, size);
  lo_bundle_free_recursive(b);

  for (const Bytes& full : {liblo_message("/a", "i", 1), liblo_message("/abcd", "sh", "xyz", 5LL), bundle}) {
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
