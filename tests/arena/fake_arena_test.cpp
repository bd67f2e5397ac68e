// The fake Arena that the Arena-link and keep-playing tests stand on: its OSC
// input and its answers to value queries, checked with liblo.

#include "support/fake_arena.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>

namespace orvane::test {
namespace {

using std::chrono::milliseconds;

// A UDP socket on 127.0.0.1 standing in for the program's reply port.
class ReplySocket {
 public:
  ReplySocket() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~ReplySocket() { ::close(fd_); }
  std::uint16_t port() const { return port_; }

  // The next datagram, or nothing within the time-out.
  std::optional<std::string> receive(milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    char buf[2048];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n < 0) return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

void send_query(const FakeArena& arena, const std::string& address) {
  lo_address to = lo_address_new("127.0.0.1", std::to_string(arena.osc_port()).c_str());
  lo_send(to, address.c_str(), "s", "?");
  lo_address_free(to);
}

TEST(FakeArena, RecordsDatagramsInArrivalOrder) {
  FakeArena arena;
  lo_address to = lo_address_new("127.0.0.1", std::to_string(arena.osc_port()).c_str());
  lo_send(to, "/composition/columns/3/connect", "i", 1);
  lo_send(to, "/composition/layers/2/clear", "f", 0.5f);
  lo_address_free(to);
  ASSERT_TRUE(arena.wait_for_datagrams(2, milliseconds(5000)));
  const auto got = arena.datagrams();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_LE(got[0].arrival, got[1].arrival);
  const auto first = got[0].decoded();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->address, "/composition/columns/3/connect");
  EXPECT_EQ(first->args, (std::vector<OscValue>{std::int32_t{1}}));
  EXPECT_EQ(got[1].address(), "/composition/layers/2/clear");
  EXPECT_EQ(got[1].decoded()->args, (std::vector<OscValue>{0.5f}));
  EXPECT_FALSE((OscDatagram{"garbage", {}}).decoded().has_value());
  arena.clear_datagrams();
  EXPECT_TRUE(arena.datagrams().empty());
}

TEST(FakeArena, AnswersValueQueriesFromItsTable) {
  FakeArena arena;
  ReplySocket replies;
  arena.set_reply_port(replies.port());
  arena.set_osc_answer("/a/int", 42);
  arena.set_osc_answer("/a/float", 0.25f);
  arena.set_osc_answer("/a/in", OscAnswer(std::int64_t{1} << 40).at("/a/in/in"));
  arena.set_osc_answer("/a/double", OscAnswer(0.125).bundled());
  arena.set_osc_answer("/a/late", OscAnswer(7).after(milliseconds(300)));
  arena.set_osc_answer("/a/second", OscAnswer(2).ignoring_first(1));

  std::map<std::string, std::string> expected = {
      {"/a/int", osc_message_bytes({"/a/int", {std::int32_t{42}}})},
      {"/a/float", osc_message_bytes({"/a/float", {0.25f}})},
      {"/a/in", osc_message_bytes({"/a/in/in", {std::int64_t{1} << 40}})},
      {"/a/double", osc_bundle_bytes({{"/a/double", {0.125}}})},
  };
  for (const auto& [address, bytes] : expected) {
    send_query(arena, address);
    const auto reply = replies.receive(milliseconds(5000));
    ASSERT_TRUE(reply.has_value()) << address;
    EXPECT_EQ(*reply, bytes) << address;
  }
  // Unknown addresses, other arguments and the first query of "/a/second"
  // stay silent; the delayed answer comes after the prompt one.
  send_query(arena, "/a/unknown");
  send_query(arena, "/a/second");
  lo_address to = lo_address_new("127.0.0.1", std::to_string(arena.osc_port()).c_str());
  lo_send(to, "/a/int", "i", 1);
  lo_address_free(to);
  EXPECT_FALSE(replies.receive(milliseconds(300)).has_value());
  send_query(arena, "/a/late");
  send_query(arena, "/a/second");
  EXPECT_EQ(replies.receive(milliseconds(5000)), osc_message_bytes({"/a/second", {std::int32_t{2}}}));
  EXPECT_EQ(replies.receive(milliseconds(5000)), osc_message_bytes({"/a/late", {std::int32_t{7}}}));

  // Anything can be sent to the reply port directly; after clearing, silence.
  arena.send_to_reply_port("raw");
  EXPECT_EQ(replies.receive(milliseconds(5000)), "raw");
  arena.clear_osc_answers();
  send_query(arena, "/a/int");
  EXPECT_FALSE(replies.receive(milliseconds(200)).has_value());
  EXPECT_TRUE(arena.wait_for_datagrams(10, milliseconds(5000)));
}

}  // namespace
}  // namespace orvane::test
