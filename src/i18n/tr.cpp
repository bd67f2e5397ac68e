/*
 * Holds the UI language for the whole process in one atomic byte and resolves each message to its
 * source text, its English text or an entry of a translation table. Tables for languages 2-5 are
 * parsed from embedded JSON the first time they are needed, guarded by a once flag per slot. tr
 * reads the language once and passes it to tr_for, which reaches the tables through
 * lookup_translation and table_of.
 */
#include "i18n/tr.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "i18n/table.h"
#include "json/value.h"
#include "util/embedded.h"

namespace orvane {

namespace {

// Relaxed ordering is enough because the tables are published through call_once, not through this
// byte.
std::atomic<std::uint8_t> g_language{0};

constexpr std::size_t kFirstTableLanguage = 2;
// Holds 6 - 2 = 4 slots, indexed by language value minus 2; Korean (4) uses slot 2.
constexpr std::size_t kTableSlots = kLanguageCount - kFirstTableLanguage;

// One slot per table language. A table is built once and never freed, so the
// views that lookups hand out stay valid until the process ends (also while
// static objects are being destroyed at exit).
struct Slot {
  std::once_flag once;
  const TranslationTable* table = nullptr;
};

Slot g_slots[kTableSlots];

Language normalized(Language language) {
  // Any byte outside 0-5 reads as language 0.
  return static_cast<std::uint8_t>(language) < kLanguageCount ? language : Language::TraditionalChinese;
}

bool is_table_language(Language language) {
  const auto v = static_cast<std::uint8_t>(language);
  return v >= kFirstTableLanguage && v < kLanguageCount;
}

const TranslationTable& table_of(Language language) {
  // Callers must have checked is_table_language first, or the index falls outside g_slots.
  Slot& slot = g_slots[static_cast<std::uint8_t>(language) - kFirstTableLanguage];
  // Concurrent first lookups wait here until one thread has built the table.
  std::call_once(slot.once, [&] { slot.table = new TranslationTable(TranslationTable::parse(translation_json(language))); });
  return *slot.table;
}

}  // namespace

TranslationTable TranslationTable::parse(std::string_view json) {
  TranslationTable table;
  auto parsed = json::parse(json);
  // A parse error or a top-level value that is not an object gives an empty table.
  if (!parsed.ok() || !parsed->is_object()) return table;
  json::Value::Object& members = parsed->as_object();
  for (const auto& [key, value] : members) {
    // Every member is checked before anything is inserted, so one non-string value leaves the
    // whole table empty rather than partly filled.
    if (!value.is_string()) return table;
  }
  table.map_.reserve(members.size());
  for (auto& [key, value] : members) {
    // The strings are moved out of the parsed document, which is thrown away afterwards.
    table.map_.emplace(key, std::move(value.as_string()));
  }
  return table;
}

std::optional<std::string_view> TranslationTable::find(std::string_view source) const {
  // The transparent hash and std::equal_to<> allow lookup by string_view without building a
  // std::string key.
  auto it = map_.find(source);
  if (it == map_.end()) return std::nullopt;
  return std::string_view(it->second);
}

Language current_language() { return normalized(static_cast<Language>(g_language.load(std::memory_order_relaxed))); }

void set_language(Language language) {
  g_language.store(static_cast<std::uint8_t>(language), std::memory_order_relaxed);
}

Language parse_language_code(std::string_view code) {
  // Starts at 1 because "zh" and unknown codes both give language 0 anyway.
  for (std::size_t i = 1; i < kLanguageCount; ++i) {
    if (code == language_codes[i]) return static_cast<Language>(i);
  }
  return Language::TraditionalChinese;
}

std::string_view translation_json(Language language) {
  switch (language) {
    case Language::SimplifiedChinese: return embedded_file("i18n/zh-Hans.json");
    case Language::Japanese: return embedded_file("i18n/ja.json");
    case Language::Korean: return embedded_file("i18n/ko.json");
    case Language::Vietnamese: return embedded_file("i18n/vi.json");
    default: return {};
  }
}

void ensure_translation_table(Language language) {
  if (is_table_language(language)) table_of(language);
}

std::optional<std::string_view> lookup_translation(Language language, std::string_view source) {
  if (!is_table_language(language)) return std::nullopt;
  const TranslationTable& table = table_of(language);
  // An empty table, such as one whose JSON failed to parse, behaves as if no entry existed.
  if (table.empty()) return std::nullopt;
  return table.find(source);
}

std::string_view tr_for(Language language, std::string_view zh, std::string_view en) {
  language = normalized(language);
  switch (language) {
    case Language::TraditionalChinese: return zh;
    case Language::English: return en;
    default: break;
  }
  if (auto found = lookup_translation(language, zh)) return *found;
  // When no entry exists, Simplified Chinese falls back to the Chinese source text and the other
  // table languages fall back to English.
  return language == Language::SimplifiedChinese ? zh : en;
}

std::string_view tr(std::string_view zh, std::string_view en) { return tr_for(current_language(), zh, en); }

}  // namespace orvane
