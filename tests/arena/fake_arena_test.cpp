// The fake Arena that the Arena-link and keep-playing tests stand on: its OSC
// input and its answers to value queries, checked with liblo.

#include "support/fake_arena.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/peers.h"

namespace orvane::test {
namespace {

using std::chrono::milliseconds;

// The socket standing in for the program's: it sends to the fake's OSC input
// and is its reply port.
class Program {
 public:
  explicit Program(const FakeArena& arena) : arena_(arena) {}
  std::uint16_t port() const { return socket_.port(); }
  void send(const OscMessageSpec& m) { EXPECT_TRUE(socket_.send_to(arena_.osc_port(), osc_message_bytes(m))); }
  void query(const std::string& address) { send({address, {std::string("?")}}); }
  std::optional<std::string> receive(milliseconds timeout) { return socket_.receive(timeout); }

 private:
  const FakeArena& arena_;
  LoopbackUdp socket_;
};

TEST(FakeArena, RecordsDatagramsInArrivalOrder) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  Program program(arena);
  program.send({"/composition/columns/3/connect", {std::int32_t{1}}});
  program.send({"/composition/layers/2/clear", {0.5f}});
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
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  Program program(arena);
  arena.set_reply_port(program.port());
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
    program.query(address);
    const auto reply = program.receive(milliseconds(5000));
    ASSERT_TRUE(reply.has_value()) << address;
    EXPECT_EQ(*reply, bytes) << address;
  }
  // Unknown addresses, other arguments and the first query of "/a/second"
  // stay silent; the delayed answer comes after the prompt one.
  program.query("/a/unknown");
  program.query("/a/second");
  program.send({"/a/int", {std::int32_t{1}}});
  EXPECT_FALSE(program.receive(milliseconds(300)).has_value());
  program.query("/a/late");
  program.query("/a/second");
  EXPECT_EQ(program.receive(milliseconds(5000)), osc_message_bytes({"/a/second", {std::int32_t{2}}}));
  EXPECT_EQ(program.receive(milliseconds(5000)), osc_message_bytes({"/a/late", {std::int32_t{7}}}));

  // Anything can be sent to the reply port directly; after clearing, silence.
  arena.send_to_reply_port("raw");
  EXPECT_EQ(program.receive(milliseconds(5000)), "raw");
  arena.clear_osc_answers();
  program.query("/a/int");
  EXPECT_FALSE(program.receive(milliseconds(200)).has_value());
  EXPECT_TRUE(arena.wait_for_datagrams(10, milliseconds(5000)));
}

}  // namespace
}  // namespace orvane::test
