#pragma once

#include "i18n/tr.h"

namespace orvane::test {

// Sets the UI language for one test and restores the previous byte after it.
class LanguageGuard {
 public:
  explicit LanguageGuard(Language language) : saved_(current_language()) { set_language(language); }
  ~LanguageGuard() { set_language(saved_); }
  LanguageGuard(const LanguageGuard&) = delete;
  LanguageGuard& operator=(const LanguageGuard&) = delete;

  void set(Language language) { set_language(language); }

 private:
  Language saved_;
};

}  // namespace orvane::test
