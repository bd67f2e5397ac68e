#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvane {

// Map from a Traditional Chinese source text to its translation in one table
// language. Keys are compared byte for byte.
class TranslationTable {
 public:
  TranslationTable() = default;

  // Parses one JSON object whose members are all strings, followed by nothing
  // but white space. Anything else gives an empty table; the error is dropped.
  static TranslationTable parse(std::string_view json);

  // The translation of `source`, or nothing. The view lives as long as the table.
  std::optional<std::string_view> find(std::string_view source) const;

  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> map_;
};

}  // namespace orvane
