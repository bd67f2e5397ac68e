#include "platform/name_lookup.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ResolveTarget, LiteralsNamesAndFailures) {
  EXPECT_EQ(resolve_target("  192.168.1.20 ", 7000), SocketAddr::v4({192, 168, 1, 20}, 7000));
  EXPECT_EQ(resolve_target("\u3000127.0.0.1\t", 9), SocketAddr::v4({127, 0, 0, 1}, 9));
  const auto v6 = resolve_target("::1", 7000);
  ASSERT_TRUE(v6.has_value());
  EXPECT_TRUE(v6->is_v6());
  EXPECT_EQ(v6->to_string(), "[::1]:7000");
  // A name goes through the system's resolver and comes back as IPv4.
  EXPECT_EQ(resolve_target("localhost", 7001), SocketAddr::v4({127, 0, 0, 1}, 7001));
  for (const char* bad : {"", "   ", "no-such-host.invalid"}) {
    EXPECT_FALSE(resolve_target(bad, 7000).has_value()) << bad;
  }
}

}  // namespace
}  // namespace orvane
