#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstring>
#include <memory>

#include "osc/osc.h"

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The same message built and serialised by liblo.
Bytes liblo_serialise(const OscMessage& m) {
  lo_message lm = lo_message_new();
  for (const OscArg& a : m.args) {
    switch (a.kind()) {
      case OscArg::Kind::Int: lo_message_add_int32(lm, a.as_int()); break;
      case OscArg::Kind::Float: lo_message_add_float(lm, a.as_float()); break;
      case OscArg::Kind::Str: lo_message_add_string(lm, a.as_str().c_str()); break;
    }
  }
  size_t size = 0;
  void* data = lo_message_serialise(lm, m.address.c_str(), nullptr, &size);
  Bytes out(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  std::free(data);
  lo_message_free(lm);
  return out;
}

// liblo's argument pointers are only 4-byte aligned; read through memcpy.
std::int32_t arg_int(const lo_arg* a) {
  std::int32_t v;
  std::memcpy(&v, a, 4);
  return v;
}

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
  for (const OscMessage& m : oracle_table()) {
    const Bytes ours = encode_osc(m);
    EXPECT_EQ(ours, liblo_serialise(m)) << osc_display_text(m);
    EXPECT_EQ(ours.size() % 4, 0u);
  }
}

TEST(EncodeOsc, LibloReadsEveryEncodedMessage) {
  for (const OscMessage& m : oracle_table()) {
    const Bytes data = encode_osc(m);
    int err = 0;
    lo_message lm = lo_message_deserialise(const_cast<std::uint8_t*>(data.data()), data.size(), &err);
    ASSERT_NE(lm, nullptr) << osc_display_text(m) << " error " << err;
    EXPECT_STREQ(lo_get_path(const_cast<std::uint8_t*>(data.data()), static_cast<ssize_t>(data.size())),
                 m.address.c_str());
    ASSERT_EQ(lo_message_get_argc(lm), static_cast<int>(m.args.size()));
    lo_arg** argv = lo_message_get_argv(lm);
    const char* types = lo_message_get_types(lm);
    for (std::size_t k = 0; k < m.args.size(); ++k) {
      const OscArg& a = m.args[k];
      switch (a.kind()) {
        case OscArg::Kind::Int:
          EXPECT_EQ(types[k], 'i');
          EXPECT_EQ(arg_int(argv[k]), a.as_int());
          break;
        case OscArg::Kind::Float:
          EXPECT_EQ(types[k], 'f');
          EXPECT_EQ(std::memcmp(argv[k], &std::get<1>(a.value), 4), 0);
          break;
        case OscArg::Kind::Str:
          EXPECT_EQ(types[k], 's');
          EXPECT_STREQ(reinterpret_cast<const char*>(argv[k]), a.as_str().c_str());
          break;
      }
    }
    lo_message_free(lm);
  }
}

TEST(EncodeOsc, WireLayout) {
  // Exact bytes for the shapes the edge cases name.
  EXPECT_EQ(encode_osc({"/abc", {}}), bytes_of(std::string_view("/abc\0\0\0\0,\0\0\0", 12)));
  EXPECT_EQ(encode_osc({"/abcd", {}}), bytes_of(std::string_view("/abcd\0\0\0,\0\0\0", 12)));
  EXPECT_EQ(encode_osc({"/a", {OscArg::Int(-1)}}),
            bytes_of(std::string_view("/a\0\0,i\0\0\xFF\xFF\xFF\xFF", 12)));
  EXPECT_EQ(encode_osc({"/a", {OscArg::Float(1.0f)}}),
            bytes_of(std::string_view("/a\0\0,f\0\0\x3F\x80\x00\x00", 12)));
  EXPECT_EQ(encode_osc({"/q", {OscArg::Str("?")}}), bytes_of(std::string_view("/q\0\0,s\0\0?\0\0\0", 12)));
  EXPECT_EQ(encode_osc({"/a", {OscArg::Str("abc")}}).size(), 12u);
  EXPECT_EQ(encode_osc({"/a", {OscArg::Str("abcd")}}).size(), 16u);
  // Texts are written unchanged, an inner NUL included.
  EXPECT_EQ(encode_osc({std::string("/a\0b", 4), {}}), bytes_of(std::string_view("/a\0b\0\0\0\0,\0\0\0", 12)));
}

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
