// Which sanitizer this test program was built with, for g++ and clang alike.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_TEST_ASAN 1
#endif
#endif
#ifndef ORVANE_TEST_ASAN
#define ORVANE_TEST_ASAN 0
#endif

#if defined(__SANITIZE_THREAD__)
#define ORVANE_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANE_TEST_TSAN 1
#endif
#endif
#ifndef ORVANE_TEST_TSAN
#define ORVANE_TEST_TSAN 0
#endif
