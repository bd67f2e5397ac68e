/*
 * A single theme test that passes whenever this file compiles and runs.
 */
#include <gtest/gtest.h>
TEST(Theme, Builds) { SUCCEED(); }
