// nlohmann-json as an independent oracle: both readers must accept and reject
// the same texts and agree on the values, apart from the documented
// differences (nesting limit, numbers beyond the double range).

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "json/value.h"
#include "json/writer.h"
#include "util/utf8.h"

namespace orvane {
namespace {

// Compares our value with nlohmann's; numbers by kind and value.
::testing::AssertionResult same(const json::Value& ours, const nlohmann::json& theirs) {
  using T = json::Value::Type;
  switch (ours.type()) {
    case T::Null:
      if (theirs.is_null()) return ::testing::AssertionSuccess();
      break;
    case T::Bool:
      if (theirs.is_boolean() && theirs.get<bool>() == ours.as_bool()) return ::testing::AssertionSuccess();
      break;
    case T::PosInt:
      if (theirs.is_number_unsigned() && theirs.get<std::uint64_t>() == ours.as_pos_int())
        return ::testing::AssertionSuccess();
      break;
    case T::NegInt:
      if (theirs.is_number_integer() && theirs.get<std::int64_t>() == ours.as_neg_int())
        return ::testing::AssertionSuccess();
      break;
    case T::Float:
      // "-0" is an integer 0 for nlohmann and a negative-zero float for us.
      if (theirs.is_number() && theirs.get<double>() == ours.as_float()) return ::testing::AssertionSuccess();
      break;
    case T::String:
      if (theirs.is_string() && theirs.get<std::string>() == ours.as_string()) return ::testing::AssertionSuccess();
      break;
    case T::Array: {
      if (!theirs.is_array() || theirs.size() != ours.as_array().size()) break;
      for (std::size_t i = 0; i < theirs.size(); ++i) {
        auto r = same(ours.as_array()[i], theirs[i]);
        if (!r) return r;
      }
      return ::testing::AssertionSuccess();
    }
    case T::Object: {
      if (!theirs.is_object() || theirs.size() != ours.as_object().size()) break;
      for (const auto& [k, v] : ours.as_object()) {
        if (!theirs.contains(k)) return ::testing::AssertionFailure() << "missing key " << k;
        auto r = same(v, theirs.at(k));
        if (!r) return r;
      }
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "ours " << json::to_string(ours, false) << " theirs " << theirs.dump();
}

TEST(JsonOracle, SameAcceptanceAndValues) {
  const char* docs[] = {
      "null", "true", "false", "0", "-0", "-1", "123456789012345678", "18446744073709551615",
      "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1.5", "-2.5e-3", "1E10",
      "1e+2", "0.0000001", "3.4028235e38", "\"\"", "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"", "\"\\u00e9\\ud83d\\ude00\"",
      "\"é→😀\"", "[]", "[1,[2,[3,{}]]]", "{}", " {\"a\" : [ 1 , 2 ] , \"b\":{\"c\":null}}\n",
      R"({"b":1,"a":2,"b":3})", "{\"\":\"\"}",
      // rejected by both
      "", " ", "nul", "tru", "[", "]", "{", "}", "[1,]", "{\"a\":1,}", "[1 2]", "{\"a\" 1}", "{1:1}", "01",
      "-", "1.", ".5", "1e", "+1", "0x10", "NaN", "Infinity", "\"a", "\"\\x\"", "\"\\u12\"", "\"\x01\"",
      "\"\\udc00\"", "\"\\ud800\"", "\"\\ud800\\u0041\"", "\"\xC3\x28\"", "\"\xED\xA0\x80\"", "\"\xF5\x80\x80\x80\"",
      "[] x", "{} {}", "'a'", "[1,,2]", "{\"a\":}", "tRue", "\"\t\"",
  };
  for (const char* doc : docs) {
    auto ours = json::parse(doc);
    const nlohmann::json theirs = nlohmann::json::parse(doc, nullptr, false, false);
    ASSERT_EQ(ours.ok(), !theirs.is_discarded()) << "document: " << doc
                                                 << (ours.ok() ? "" : " ours: " + ours.error().text());
    if (ours.ok()) {
      EXPECT_TRUE(same(*ours, theirs)) << doc;
    }
  }
}

TEST(JsonOracle, WrittenTextReadsBackEqual) {
  const char* docs[] = {
      R"({"z":[1,-2,3.25,1e-7,1.5e300,"x\u0001y",true,null],"a":{"b":{"c":[]}},"é":"→"})",
      R"([0.1,0.2,0.30000000000000004,123456789.125,-0.0,5e-324,1.7976931348623157e308])",
  };
  for (const char* doc : docs) {
    auto ours = json::parse(doc);
    ASSERT_TRUE(ours.ok());
    for (bool pretty : {false, true}) {
      const std::string text = json::to_string(*ours, pretty);
      const nlohmann::json theirs = nlohmann::json::parse(text, nullptr, false, false);
      ASSERT_FALSE(theirs.is_discarded()) << text;
      EXPECT_TRUE(same(*ours, theirs)) << text;
      auto again = json::parse(text);
      ASSERT_TRUE(again.ok());
      EXPECT_EQ(*again, *ours);
    }
  }
}

TEST(JsonOracle, BytesThatAreNoUtf8AreWrittenAsReplacementCharacters) {
  // Keys and strings from outside (a device name, say) may hold any bytes:
  // whatever the writer makes of them must read back, here and elsewhere.
  const std::pair<std::string, std::string> cases[] = {
      {"Mic \xff\xfe", "Mic \uFFFD\uFFFD"},
      {"a\xc3", "a\uFFFD"},                  // cut-off two-byte character
      {"\xc0\xaf", "\uFFFD\uFFFD"},        // overlong "/"
      {"\xed\xa0\x80x", "\uFFFD\uFFFD\uFFFDx"},  // a surrogate
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\x80 \xe2\x86\x92 \xef\xbf\xbd", "\uFFFD → \uFFFD"},  // valid characters, U+FFFD too, stay
      {"caf\xe9\n", "caf\uFFFD\n"},          // Latin-1
      {"\xe2\x86x\xf0\x9f\x8e", "\uFFFDx\uFFFD"},  // cut-off characters, each replaced as one
  };
  for (const auto& [raw, expected] : cases) {
    json::Writer w(false);
    w.begin_object();
    w.key(raw);
    w.string(raw);
    w.end_object();
    const nlohmann::json theirs = nlohmann::json::parse(w.str(), nullptr, false, false);
    ASSERT_FALSE(theirs.is_discarded()) << w.str();
    EXPECT_EQ(theirs.at(expected).get<std::string>(), expected);
    auto ours = json::parse(w.str());
    ASSERT_TRUE(ours.ok()) << w.str();
    EXPECT_EQ(ours->as_object().at(expected).as_string(), expected);
    // The same text as everywhere else a text from outside is made valid.
    EXPECT_EQ(to_valid_utf8(raw), expected);
  }
}

TEST(JsonOracle, DocumentedDifferences) {
  // Deeper than our nesting limit: nlohmann reads it, we refuse it.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_FALSE(json::parse(deep).ok());
  EXPECT_FALSE(nlohmann::json::parse(deep, nullptr, false).is_discarded());
  // A byte-order mark: nlohmann skips it, we refuse the text as a show file does.
  EXPECT_FALSE(json::parse("\xEF\xBB\xBF{}").ok());
  EXPECT_FALSE(nlohmann::json::parse("\xEF\xBB\xBF{}", nullptr, false).is_discarded());
  // A NUL byte after a value: nlohmann stops there, we report trailing characters.
  EXPECT_FALSE(json::parse(std::string_view("[1]\0", 4)).ok());
  EXPECT_FALSE(nlohmann::json::parse(std::string("[1]\0", 4), nullptr, false).is_discarded());
  // Beyond the double range: we refuse ("number out of range").
  EXPECT_FALSE(json::parse("1e400").ok());
}

}  // namespace
}  // namespace orvane
