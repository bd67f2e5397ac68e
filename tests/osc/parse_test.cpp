/*
 * Checks parse_osc_command, which turns one line of operator text into an OSC message. The line
 * holds an address starting with '/', then arguments separated by white space and read as int,
 * float or string. The cases pin down which texts give no message, how quotes and Unicode white
 * space split tokens, and where numbers fall back to text.
 */
#include <gtest/gtest.h>

#include "osc/osc.h"

namespace orvane {
namespace {

OscArg I(std::int32_t v) { return OscArg::Int(v); }
OscArg F(float v) { return OscArg::Float(v); }
OscArg S(std::string v) { return OscArg::Str(std::move(v)); }

TEST(ParseOscCommand, NoMessage) {
  // Text whose first token does not begin with '/' gives no message. A quoted address counts as
  // not beginning with '/'.
  for (const char* text : {"", "   ", "\t\n", "\u3000 \u00a0", "composition/x 1", "x /a", "\"/a\""}) {
    EXPECT_FALSE(parse_osc_command(text).has_value()) << text;
  }
}

TEST(ParseOscCommand, AddressAndArguments) {
  struct Case {
    const char* text;
    OscMessage msg;
  };
  // Only plain digits with an optional leading minus become ints, and only while they fit in 32
  // bits. A float needs digits after its dot. Anything else, exponents and a leading plus
  // included, stays a string.
  const Case cases[] = {
      {"/composition/disconnectall", {"/composition/disconnectall", {}}},
      {"  /a/b 1 2.5 \"two words\" x  ", {"/a/b", {I(1), F(2.5f), S("two words"), S("x")}}},
      {"/a \"open", {"/a", {S("open")}}},
      {"/a \"x\"5", {"/a", {S("x"), I(5)}}},
      {"/a \"\" \"\"\"\"", {"/a", {S(""), S(""), S("")}}},
      {"/a\u3000\u00a01\u20285", {"/a", {I(1), I(5)}}},          // Unicode white space separates
      {"/a\"b\" c\"d", {"/a\"b\"", {S("c\"d")}}},                 // quotes inside address and token
      {"/a 007 -0 -2147483648 2147483647", {"/a", {I(7), I(0), I(-2147483647 - 1), I(2147483647)}}},
      {"/a 2147483648 -2147483649", {"/a", {S("2147483648"), S("-2147483649")}}},  // too big: text
      {"/a .5 -0.25 1.5 -.5 0.1", {"/a", {F(0.5f), F(-0.25f), F(1.5f), F(-0.5f), F(0.1f)}}},
      {"/a +1 1. 1..2 1e3 - -x 1.2.3 abc", {"/a", {S("+1"), S("1."), S("1..2"), S("1e3"), S("-"), S("-x"), S("1.2.3"), S("abc")}}},
      {"/a 16777217.0", {"/a", {F(16777216.0f)}}},  // rounded to the nearest float
  };
  for (const Case& c : cases) {
    const auto got = parse_osc_command(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.msg) << c.text << " -> " << osc_display_text(*got);
  }
}

TEST(ParseOscCommand, FloatsBeyondRange) {
  // Fifty nines overflow float and become infinity. A 1 after sixty zeros underflows to 0.0. Both
  // still parse as floats, not as text.
  const auto got = parse_osc_command("/a " + std::string(50, '9') + ".0 0." + std::string(60, '0') + "1");
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->args.size(), 2u);
  EXPECT_EQ(got->args[0], F(std::numeric_limits<float>::infinity()));
  EXPECT_EQ(got->args[1], F(0.0f));
}

}  // namespace
}  // namespace orvane
