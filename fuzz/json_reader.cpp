// Differential fuzzing of the JSON reader against nlohmann-json, plus the
// record readers on both paths and a write/read round trip.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "show/cue.h"

namespace {

using orvane::json::Value;

// Returns the deepest bracket nesting in s, ignoring brackets inside string literals. A backslash
// in a string skips the next character, so an escaped quote does not end the string. Stray closers
// can push d below zero, which only lowers later depths. Example: [{"]":[]}] reaches 3 at the
// inner [ and returns 3.
int depth(std::string_view s) {
  int d = 0, best = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      best = std::max(best, ++d);
    } else if (c == ']' || c == '}') {
      --d;
    }
  }
  return best;
}

bool same(const Value& ours, const nlohmann::json& theirs) {
  using T = Value::Type;
  switch (ours.type()) {
    case T::Null: return theirs.is_null();
    case T::Bool: return theirs.is_boolean() && theirs.get<bool>() == ours.as_bool();
    // Any nlohmann number that is not a float matches a PosInt, signed or unsigned, read as
    // uint64. A NegInt needs a signed integer.
    case T::PosInt: return theirs.is_number() && !theirs.is_number_float() && theirs.get<std::uint64_t>() == ours.as_pos_int();
    case T::NegInt: return theirs.is_number_integer() && theirs.get<std::int64_t>() == ours.as_neg_int();
    // Compared by value, so a Float of ours still matches an nlohmann integer that holds the same
    // value.
    case T::Float: return theirs.is_number() && theirs.get<double>() == ours.as_float();
    case T::String: return theirs.is_string() && theirs.get<std::string>() == ours.as_string();
    case T::Array: {
      if (!theirs.is_array() || theirs.size() != ours.as_array().size()) return false;
      for (std::size_t i = 0; i < theirs.size(); ++i)
        if (!same(ours.as_array()[i], theirs[i])) return false;
      return true;
    }
    case T::Object: {
      if (!theirs.is_object() || theirs.size() != ours.as_object().size()) return false;
      for (const auto& [k, v] : ours.as_object()) {
        auto it = theirs.find(k);
        if (it == theirs.end() || !same(v, *it)) return false;
      }
      return true;
    }
  }
  // Reached only for a type value that no case names.
  return false;
}

// nlohmann reads numbers beyond the double range as infinity; we refuse them.
bool has_non_finite(const nlohmann::json& j) {
  // Only floats can be non-finite here; arrays and objects are searched element by element.
  if (j.is_number_float()) return !std::isfinite(j.get<double>());
  if (j.is_array() || j.is_object())
    for (const auto& e : j)
      if (has_non_finite(e)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto ours = orvane::json::parse(text);

  // nlohmann stops reading at a NUL byte; compare both on the text before it.
  const std::string_view compared = text.substr(0, text.find('\0'));
  // A leading UTF-8 byte order mark, or nesting 100 or more deep, skips the differential check.
  // The round trip below still runs on whatever ours accepted.
  const bool bom = compared.size() >= 3 && compared.substr(0, 3) == "\xEF\xBB\xBF";
  if (!bom && depth(compared) < 100) {
    // With no NUL in the text, compared is the whole text, so the first parse is reused instead of
    // parsing again. It is moved back into ours below, so the round trip still sees it.
    auto mine = compared.size() == text.size() ? std::move(ours) : orvane::json::parse(compared);
    // No callback, exceptions off (a failure gives a discarded value), and comments not ignored.
    const nlohmann::json theirs = nlohmann::json::parse(compared.begin(), compared.end(), nullptr, false, false);
    // Theirs counts as a success only if it parsed and holds no non-finite float.
    const bool theirs_ok = !theirs.is_discarded() && !has_non_finite(theirs);
    if (mine.ok() != theirs_ok) std::abort();
    if (mine.ok() && !same(*mine, theirs)) std::abort();
    if (compared.size() == text.size()) ours = std::move(mine);
  }

  if (ours.ok()) {
    // The compact and the pretty writer must each produce text that parses back equal to the
    // value.
    for (bool pretty : {false, true}) {
      const std::string written = orvane::json::to_string(*ours, pretty);
      auto again = orvane::json::parse(written);
      if (!again.ok() || !(*again == *ours)) std::abort();
    }
    (void)orvane::json::read_from_value<std::vector<orvane::Cue>>(
        *ours, [](orvane::json::Reader& r) { return orvane::read_cue_list(r); });
  }
  (void)orvane::json::read_from_text<std::vector<orvane::Cue>>(
      text, [](orvane::json::Reader& r) { return orvane::read_cue_list(r); });
  (void)orvane::json::read_from_text<orvane::Cue>(text, [](orvane::json::Reader& r) { return orvane::read_cue(r); });
  return 0;
}
