/*
 * Checks the OSC encoder two ways, and checks the one-line display text. Each message in the
 * oracle table is encoded by encode_osc and compared byte for byte with what liblo builds from the
 * same address and values. liblo then decodes the encoded bytes, and every value must come back,
 * floats compared by their bits. The liblo-backed tests skip when the peer support is absent. The
 * wire-layout, buffer-reuse and display-text tests always run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "osc/osc.h"
#include "support/liblo_oracle.h"
#include "support/peers.h"

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters of s unchanged. Callers pass an explicit length with the string_view, so
// the NULs inside the expected wire strings are kept rather than ending the text.
Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The same message as liblo builds it.
test::LibloMessage liblo_form(const OscMessage& m) {
  // Starts with the address and empty values and type tags. The tags are derived only after every
  // value is added, so their order follows m.args.
  test::LibloMessage out{m.address, {}, {}};
  for (const OscArg& a : m.args) {
    // Each OscArg kind maps to the matching variant alternative of the liblo-side message. The
    // type tags are then built from those alternatives.
    switch (a.kind()) {
      case OscArg::Kind::Int: out.values.emplace_back(a.as_int()); break;
      case OscArg::Kind::Float: out.values.emplace_back(a.as_float()); break;
      case OscArg::Kind::Str: out.values.emplace_back(a.as_str()); break;
    }
  }
  out.types = test::osc_types_of(out.values);
  return out;
}

// liblo's serialisation of the same message, turned into bytes so it compares directly with
// encode_osc's output.
Bytes liblo_serialise(const OscMessage& m) { return bytes_of(test::liblo_message_bytes(liblo_form(m))); }

// The cases sit on the padding boundaries and the edges of each argument type: the 32-bit int
// limits, a float below the normal range, an empty string, a multi-byte UTF-8 string and mixed
// argument orders.
std::vector<OscMessage> oracle_table() {
  return {
      {"/composition/disconnectall", {}},
      {"/abc", {}},   // 4-byte address: 4 NULs
      {"/abcd", {}},  // 5 bytes: 3 NULs
      {"/a", {OscArg::Int(1)}},
      {"/a", {OscArg::Int(-1), OscArg::Int(2147483647), OscArg::Int(-2147483647 - 1)}},
      {"/composition/layers/3/clips/2/connect", {OscArg::Int(1)}},
      {"/f", {OscArg::Float(1.0f), OscArg::Float(-2.25f), OscArg::Float(0.0f), OscArg::Float(1e-40f)}},
      {"/composition/layers/1/video/opacity/fadeduration", {OscArg::Float(0.5f)}},
      {"/s", {OscArg::Str("")}},
      {"/s", {OscArg::Str("abc"), OscArg::Str("abcd"), OscArg::Str("日本語")}},
      {"/composition/layers/1/clips/1/transport/position", {OscArg::Str("?")}},
      {"/mix", {OscArg::Str("x"), OscArg::Int(5), OscArg::Float(2.5f), OscArg::Str("two words")}},
      {"/many", {OscArg::Int(1), OscArg::Int(2), OscArg::Int(3), OscArg::Int(4), OscArg::Int(5)}},
  };
}

TEST(EncodeOsc, MatchesLibloByteForByte) {
  ORVANE_SKIP_WITHOUT_PEERS();
  for (const OscMessage& m : oracle_table()) {
    const Bytes ours = encode_osc(m);
    EXPECT_EQ(ours, liblo_serialise(m)) << osc_display_text(m);
    // Every OSC field is padded to a four-byte boundary, so the whole message length must be a
    // multiple of four.
    EXPECT_EQ(ours.size() % 4, 0u);
  }
}

// liblo reads back the address, the type tags and every value (floats bit for
// bit).
TEST(EncodeOsc, LibloReadsEveryEncodedMessage) {
  ORVANE_SKIP_WITHOUT_PEERS();
  for (const OscMessage& m : oracle_table()) {
    const Bytes data = encode_osc(m);
    int err = 0;
    const auto read = test::liblo_read_message(std::string(data.begin(), data.end()), &err);
    ASSERT_TRUE(read.has_value()) << osc_display_text(m) << " error " << err;
    const test::LibloMessage wanted = liblo_form(m);
    EXPECT_EQ(read->address, wanted.address);
    EXPECT_EQ(read->types, wanted.types);
    ASSERT_EQ(read->values.size(), wanted.values.size());
    for (std::size_t k = 0; k < wanted.values.size(); ++k) {
      // Floats are compared with memcmp rather than ==. A value such as 1e-40f must come back with
      // the same bits, not merely an equal value.
      if (const float* f = std::get_if<float>(&wanted.values[k])) {
        ASSERT_TRUE(std::holds_alternative<float>(read->values[k]));
        EXPECT_EQ(std::memcmp(&std::get<float>(read->values[k]), f, 4), 0) << osc_display_text(m);
      } else {
        EXPECT_EQ(read->values[k], wanted.values[k]) << osc_display_text(m);
      }
    }
  }
}

TEST(EncodeOsc, WireLayout) {
  // Exact bytes for the shapes the edge cases name.
  EXPECT_EQ(encode_osc({"/abc", {}}), bytes_of(std::string_view("/abc\0\0\0\0,\0\0\0", 12)));
  // The 5-character address plus its terminating NUL is 6 bytes, padded to 8. The lone ',' tag
  // string also takes 4, giving 12 in all.
  EXPECT_EQ(encode_osc({"/abcd", {}}), bytes_of(std::string_view("/abcd\0\0\0,\0\0\0", 12)));
  EXPECT_EQ(encode_osc({"/a", {OscArg::Int(-1)}}),
            bytes_of(std::string_view("/a\0\0,i\0\0\xFF\xFF\xFF\xFF", 12)));
  EXPECT_EQ(encode_osc({"/a", {OscArg::Float(1.0f)}}),
            bytes_of(std::string_view("/a\0\0,f\0\0\x3F\x80\x00\x00", 12)));
  EXPECT_EQ(encode_osc({"/q", {OscArg::Str("?")}}), bytes_of(std::string_view("/q\0\0,s\0\0?\0\0\0", 12)));
  // "abc" plus its NUL fits exactly in 4 bytes, so the message is 4 + 4 + 4 = 12. "abcd" needs a
  // fifth byte for its NUL and pads to 8, giving 16.
  EXPECT_EQ(encode_osc({"/a", {OscArg::Str("abc")}}).size(), 12u);
  EXPECT_EQ(encode_osc({"/a", {OscArg::Str("abcd")}}).size(), 16u);
  // Texts are written unchanged, an inner NUL included.
  EXPECT_EQ(encode_osc({std::string("/a\0b", 4), {}}), bytes_of(std::string_view("/a\0b\0\0\0\0,\0\0\0", 12)));
}

// The second encode into the same buffer must leave only the shorter message. No bytes of the
// longer first message may remain after it.
TEST(EncodeOsc, ReusedBufferIsReplaced) {
  OscBytes buf;
  encode_osc({"/a/long/address/here", {OscArg::Str("text"), OscArg::Int(3)}}, buf);
  encode_osc({"/b", {OscArg::Int(7)}}, buf);
  EXPECT_EQ(buf, encode_osc({"/b", {OscArg::Int(7)}}));
}

TEST(OscDisplayText, Forms) {
  struct Case {
    OscMessage msg;
    std::string text;
  };
  // Floats print in plain decimal with no exponent and no trailing zeros: 1e21 prints as all its
  // digits and 1e-7 as 0.0000001. Strings are wrapped in quotes, and quotes inside them are left
  // as they are.
  const Case cases[] = {
      {{"/composition/disconnectall", {OscArg::Int(1)}}, "/composition/disconnectall 1"},
      {{"/a", {}}, "/a"},
      {{"/a", {OscArg::Int(-42)}}, "/a -42"},
      {{"/a", {OscArg::Float(1.0f), OscArg::Float(0.5f), OscArg::Float(-2.25f), OscArg::Float(3.0f)}},
       "/a 1 0.5 -2.25 3"},
      {{"/a", {OscArg::Float(0.1f)}}, "/a 0.1"},
      {{"/a", {OscArg::Float(1e21f)}}, "/a 1000000000000000000000"},
      {{"/a", {OscArg::Float(1e-7f)}}, "/a 0.0000001"},
      {{"/a", {OscArg::Str("say \"hi\""), OscArg::Str("")}}, "/a \"say \"hi\"\" \"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(osc_display_text(c.msg), c.text);
}

}  // namespace
}  // namespace orvane
