// tr hands out views and never allocates once a language's table is loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "i18n/tr.h"
#include "language_guard.h"
#include "support/sanitizer_build.h"

// The sanitizers bring their own allocator; the count runs in the plain build.
#define ORVANE_COUNT_ALLOCATIONS (!ORVANE_TEST_ASAN && !ORVANE_TEST_TSAN)

namespace {
thread_local std::size_t t_allocations = 0;
}  // namespace

#if ORVANE_COUNT_ALLOCATIONS
// MinGW's g++ takes the free() in these for a release of operator new's block.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  ++t_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace orvane {
namespace {

TEST(Tr, DoesNotAllocate) {
  if (!ORVANE_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are counted in the plain build only";
  const std::size_t start = t_allocations;
  int* volatile probe = new int(1);
  delete probe;
  ASSERT_EQ(t_allocations, start + 1) << "the counting operator new is not in use";
  test::LanguageGuard guard(Language::TraditionalChinese);
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    const auto language = static_cast<Language>(i);
    ensure_translation_table(language);
    guard.set(language);
    const std::size_t before = t_allocations;
    std::size_t total = 0;
    total += tr("未命名", "Untitled").size();
    total += tr("這句不在任何表裡", "Not in any table").size();
    EXPECT_EQ(t_allocations, before) << language_codes[i];
    EXPECT_GT(total, 0u);
  }
}

}  // namespace
}  // namespace orvane
