#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

// The UI language: one byte held once for the whole process. A stored value
// above 5 reads as TraditionalChinese everywhere.
enum class Language : std::uint8_t {
  TraditionalChinese = 0,  // the source text of every message
  English = 1,
  SimplifiedChinese = 2,
  Japanese = 3,
  Korean = 4,
  Vietnamese = 5,
};

inline constexpr std::size_t kLanguageCount = 6;

// Settings code of each language, indexed by its value ("lang" in the settings).
inline constexpr std::array<std::string_view, kLanguageCount> language_codes = {"zh", "en", "zh-Hans",
                                                                                "ja", "ko", "vi"};

// Name of each language in its own script, indexed by its value, as the
// language menu shows it.
inline constexpr std::array<std::string_view, kLanguageCount> language_names = {
    "繁體中文", "English", "简体中文", "日本語", "한국어", "Tiếng Việt"};

// The current UI language (a stored value above 5 reads as 0). Any thread.
Language current_language();

// Stores the byte unchanged. Called on the GUI thread only.
void set_language(Language language);

// Exact, case-sensitive: "en" 1, "zh-Hans" 2, "ja" 3, "ko" 4, "vi" 5; every
// other text ("zh" included) 0.
Language parse_language_code(std::string_view code);

// The text of one message for the current language. Both arguments must live
// for the whole program (string literals); the result is one of them or an
// entry of a translation table, never a copy, and may be kept for the life of
// the process. Never allocates once the language's table is loaded. Any thread.
//   0: zh. 1: en. 2-5: the table's entry for zh (even an empty one); without
//   an entry Simplified Chinese gives zh, Japanese, Korean and Vietnamese en.
std::string_view tr(std::string_view zh, std::string_view en);

// tr for a language value the caller has already read (values above 5 count
// as 0). Message builders use it so that one builder call makes all of its
// choices from a single read of the language byte.
std::string_view tr_for(Language language, std::string_view zh, std::string_view en);

// Loads the translation table of a table language (2-5) unless it is loaded;
// returns once it is available. Nothing for 0 and 1.
void ensure_translation_table(Language language);

// The embedded translation JSON of a table language; empty for 0 and 1.
std::string_view translation_json(Language language);

// The translation of a source text in a table language (loading its table on
// first use), or nothing: no entry, an empty table, or language 0 or 1. The
// view lives for the rest of the process.
std::optional<std::string_view> lookup_translation(Language language, std::string_view source);

}  // namespace orvane
