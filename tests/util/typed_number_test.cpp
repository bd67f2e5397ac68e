// Numbers as typed into a field: the forms the window's number fields take
// or refuse (the panels' tests type a table of them into every field).

#include "util/typed_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

TEST(TypedNumber, WholeAndDecimalFormsAtTheEdges) {
  struct Case {
    std::string typed;
    std::optional<std::int64_t> whole;  // in 1..999
    std::optional<double> decimal;      // in 0..10
  };
  const std::vector<Case> cases = {
      {"5.", std::nullopt, 5.0},
      {"5,", std::nullopt, 5.0},
      {".", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-0", 1, 0.0},
      {"-0,0", std::nullopt, 0.0},
      {"1.2.3", std::nullopt, std::nullopt},
      {"1,2,3", std::nullopt, std::nullopt},
      {"1 000", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      // An input method's full-width forms read as the ASCII ones; its
      // other characters are no part of a number.
      {"１２", 12, 10.0},
      {"\u3000－３\u3000", 1, 0.0},
      {"＋７", 7, 7.0},
      {"０，５", std::nullopt, 0.5},
      {"２．２５", std::nullopt, 2.25},
      {"１２。５", std::nullopt, std::nullopt},
      {"１ｅ２", std::nullopt, std::nullopt},
      {"\t12\t", 12, 10.0},
      {"0007", 7, 7.0},
      {"999", 999, 10.0},
      {"1000", 999, 10.0},
      {"9223372036854775808", 999, 10.0},
      {"-9223372036854775809", 1, 0.0},
      {"0," + std::string(400, '0') + "1", std::nullopt, 0.0},
      {std::string(400, '9') + ",5", std::nullopt, 10.0},
      {"9,99", std::nullopt, 9.99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.typed + "\"");
    EXPECT_EQ(typed_whole_number(c.typed, 1, 999), c.whole);
    const std::optional<double> decimal = typed_decimal_number(c.typed, 0.0, 10.0);
    ASSERT_EQ(decimal.has_value(), c.decimal.has_value());
    if (decimal) {
      EXPECT_DOUBLE_EQ(*decimal, *c.decimal);
      EXPECT_FALSE(std::signbit(*decimal)) << "no negative zero";
    }
  }
}

}  // namespace
}  // namespace orvane
