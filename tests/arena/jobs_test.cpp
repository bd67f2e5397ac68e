// The Arena reader jobs: one result per job over its own channel, then a
// repaint request; an abandoned job finishes quietly.

#include "arena/jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "support/fake_arena.h"
#include "support/peers.h"

namespace orvane::arena {
namespace {

using std::chrono::milliseconds;
using test::FakeArena;
using test::FakeClip;
using test::FakeComposition;
using test::RestReply;

// A repaint request the test can wait for.
struct RepaintProbe {
  std::shared_ptr<std::promise<void>> done = std::make_shared<std::promise<void>>();
  std::future<void> called = done->get_future();
  RepaintRequest request() {
    return [done = done] { done->set_value(); };
  }
  bool wait() { return called.wait_for(milliseconds(10'000)) == std::future_status::ready; }
};

FakeComposition two_decks() {
  FakeComposition c;
  c.name = "Show";
  c.decks = {{"Intro", false}, {"Main", true}};
  c.layers = {{FakeClip{"Timeline", "Connected", "Timeline", 1.0}}};
  return c;
}

TEST(ArenaJobs, DeckNamesArriveBeforeTheRepaintThenTheChannelCloses) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  arena.set_composition(two_decks().to_json());
  RepaintProbe repaint;
  DeckNamesReceiver receiver = fetch_deck_names_job(arena.host(), arena.rest_port(), repaint.request());
  ASSERT_TRUE(repaint.wait());

  JobMessage<DeckList> message;
  ASSERT_EQ(receiver.try_recv(message), RecvStatus::Value);
  ASSERT_TRUE(message && message->ok()) << (message ? message->error() : "");
  EXPECT_EQ((*message)->composition_name, "Show");
  EXPECT_EQ((*message)->decks, (std::vector<ArenaDeck>{{"Intro", 1, false}, {"Main", 2, true}}));
  // One message only; the job is over.
  EXPECT_EQ(receiver.recv_for(message, milliseconds(5'000)), RecvStatus::Disconnected);
}

TEST(ArenaJobs, AFailedReadIsTheMessage) {
  const std::uint16_t closed_port = test::free_tcp_port();
  RepaintProbe repaint;
  DeckNamesReceiver receiver = fetch_deck_names_job("127.0.0.1", closed_port, repaint.request());
  JobMessage<DeckList> message;
  ASSERT_EQ(receiver.recv_for(message, milliseconds(10'000)), RecvStatus::Value);
  ASSERT_TRUE(message && !message->ok());
  EXPECT_EQ(message->error(), fetch_decks("127.0.0.1", closed_port).error());
  EXPECT_TRUE(repaint.wait());
}

TEST(ArenaJobs, LiveReadResult) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  arena.set_composition(two_decks().to_json());
  RepaintProbe repaint;
  LiveReadReceiver receiver =
      arena_live_read_job(arena.host(), arena.rest_port(), arena.osc_port(), test::free_udp_port(), repaint.request());
  JobMessage<ClipReadResult> message;
  ASSERT_EQ(receiver.recv_for(message, milliseconds(10'000)), RecvStatus::Value);
  ASSERT_TRUE(message && message->ok()) << (message ? message->error() : "");
  EXPECT_EQ(**message, (ClipReadResult{2, {}, {}}));
  EXPECT_TRUE(repaint.wait());
}

TEST(ArenaJobs, AnAbandonedJobFinishesItsReadAndDropsTheResult) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  // A slow answer: the receiver is gone long before it arrives.
  arena.set_reply(RestReply().then_pause(milliseconds(300)).then_send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
  RepaintProbe repaint;
  {
    LiveReadReceiver receiver = arena_live_read_job(arena.host(), arena.rest_port(), arena.osc_port(),
                                                    test::free_udp_port(), repaint.request());
    DeckNamesReceiver replaced = fetch_deck_names_job(arena.host(), arena.rest_port(), nullptr);
    replaced = DeckNamesReceiver();  // a newer job replaced it
  }
  // The read still runs to its end (its REST answer comes after the
  // receiver is gone) and asks for a repaint; nothing else happens.
  EXPECT_TRUE(repaint.wait());
}

}  // namespace
}  // namespace orvane::arena
