/*
 * Checks how configured targets become send addresses and how OSC messages reach them, plus the
 * UDP socket behaviour underneath. collect_enabled_targets filters the user's list,
 * extra_target_addresses keeps the IP literals and unaddressed_targets keeps the rest.
 * send_queued_osc then sends one message to the main target and every extra address, counting it
 * in the shared status and logging it as an OSC or ERR line. Failures go to the pass log at most
 * once a second. Receiver gives each test real loopback sockets to read from, and SendTest
 * supplies a freshly opened OscSocket, an empty status and log capture, and English texts.
 */
#include "worker/targets.h"

#include <gtest/gtest.h>

#include <regex>

#include "i18n/language_guard.h"
#include "i18n/tr.h"
#include "platform/name_lookup.h"
#include "support/liblo_oracle.h"
#include "support/linux_only.h"
#include "support/peers.h"
#include "worker/worker_rig.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A real UDP receiver on a loopback address.
class Receiver {
 public:
  // Port 0 lets the system pick a free port, which local_addr then reports; on failure the
  // expectations fail and no socket is kept.
  explicit Receiver(const char* ip) {
    auto addr = SocketAddr::parse_ip(ip, 0);
    EXPECT_TRUE(addr.has_value()) << ip;
    auto sock = UdpSocket::bind(*addr);
    EXPECT_TRUE(sock.ok()) << ip << ": " << (sock.ok() ? "" : sock.error());
    if (sock.ok()) {
      sock_.emplace(std::move(sock).value());
      addr_ = sock_->local_addr().value();
    }
  }
  const SocketAddr& addr() const { return addr_; }
  std::uint16_t port() const { return addr_.port(); }

  // Every datagram that arrives within the wait (each later one waits 50 ms).
  std::vector<OscBytes> drain(std::chrono::milliseconds first_wait = 500ms) {
    std::vector<OscBytes> got;
    auto wait = first_wait;
    for (;;) {
      std::uint8_t buf[2048];
      auto r = sock_->recv_from(buf, wait);
      if (!r.ok() || !r->has_value()) return got;
      got.emplace_back(buf, buf + (*r)->size);
      wait = 50ms;
    }
  }

 private:
  std::optional<UdpSocket> sock_;
  SocketAddr addr_;
};

// Binding ::1 to port 0 succeeds only where the machine has an IPv6 loopback.
bool has_ipv6_loopback() { return UdpSocket::bind(SocketAddr::parse_ip("::1", 0).value()).ok(); }

TEST(ExtraTargets, EnabledAddressesOnly) {
  const std::vector<Target> targets = {
      {true, "192.168.1.21", 7000, "a"},
      {true, "arena-b", 7000, "b"},           // a name: never resolved, never sent to
      {false, "192.168.1.22", 7000, "off"},
      {true, "   ", 7000, "blank"},
      {true, " 10.0.0.1\t", 7001, ""},
      {true, "::1", 7002, ""},
      {true, "fe80::1:2", 7003, ""},
  };
  const auto pairs = collect_enabled_targets(targets);
  EXPECT_EQ(pairs, (std::vector<EnabledTarget>{{"192.168.1.21", 7000},
                                               {"arena-b", 7000},
                                               {"10.0.0.1", 7001},
                                               {"::1", 7002},
                                               {"fe80::1:2", 7003}}));
  const auto addrs = extra_target_addresses(pairs);
  ASSERT_EQ(addrs.size(), 4u);
  EXPECT_EQ(addrs[0].to_string(), "192.168.1.21:7000");
  EXPECT_EQ(addrs[1].to_string(), "10.0.0.1:7001");
  EXPECT_EQ(addrs[2].to_string(), "[::1]:7002");
  EXPECT_EQ(addrs[3].to_string(), "[fe80::1:2]:7003");
  // The name is left out of the addresses and kept aside, for the worker to name it.
  EXPECT_EQ(unaddressed_targets(pairs), (std::vector<EnabledTarget>{{"arena-b", 7000}}));

  // Only exact IP literals count.
  for (const char* host : {"010.0.0.1", "1.2.3", "1.2.3.4.5", "256.0.0.1", "1.2.3.4 ", "[::1]", "fe80::1%lo",
                           "localhost", "0x7f.0.0.1", "127.1", "1.2.3.-4"}) {
    // Each host fails as an address and is therefore kept among the unaddressed targets.
    EXPECT_TRUE(extra_target_addresses({{host, 7000}}).empty()) << host;
    EXPECT_EQ(unaddressed_targets({{host, 7000}}).size(), 1u) << host;
  }
  // The all-zero and all-ones IPv4 literals still parse as addresses.
  EXPECT_EQ(extra_target_addresses({{"0.0.0.0", 1}, {"255.255.255.255", 2}}).size(), 2u);
}

class SendTest : public ::testing::Test {
 protected:
  // Every test starts with an open socket; NoSocket removes it itself.
  void SetUp() override {
    auto sock = OscSocket::open();
    ASSERT_TRUE(sock.ok()) << sock.error();
    state.socket.emplace(std::move(sock).value());
  }

  std::uint64_t sent_count() { return status.snapshot().sent_count; }

  test::LogCapture log;
  OscSendState state;
  SharedWorkerStatus status;
  std::vector<StatusLine> pass_log;
  test::LanguageGuard english{Language::English};
};

TEST_F(SendTest, MainAndEnabledExtraAddressesOnly) {
  // The disabled and by-name receivers listen on reachable loopback ports, so silence there shows
  // they were skipped, not unreachable.
  Receiver main("127.0.0.1"), extra("127.0.0.2"), disabled("127.0.0.1"), by_name("127.0.0.1");
  state.main_target = resolve_target("127.0.0.1", main.port());
  state.extra_addresses = extra_target_addresses(collect_enabled_targets({
      {true, "127.0.0.2", extra.port(), "B"},
      {false, "127.0.0.1", disabled.port(), "off"},
      {true, "localhost", by_name.port(), "name"},
  }));

  const std::vector<OscMessage> messages = {
      {"/composition/decks/2/select", {OscArg::Int(1)}},
      {"/composition/layers/1/video/opacity/fadeduration", {OscArg::Float(0.5f)}},
      {"/composition/layers/3/clips/2/connect", {OscArg::Int(1)}},
  };
  for (const auto& m : messages) send_queued_osc(state, m, Clock::now(), pass_log, status);

  // Both receivers get the three messages in order, byte for byte as encode_osc produces them.
  for (Receiver* r : {&main, &extra}) {
    const auto got = r->drain();
    ASSERT_EQ(got.size(), messages.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], encode_osc(messages[i]));
      // liblo reads it too (where liblo is at hand).
      if (test::peers_missing().empty()) {
        EXPECT_TRUE(test::liblo_read_message(std::string(got[i].begin(), got[i].end())).has_value());
      }
    }
  }
  EXPECT_TRUE(disabled.drain(200ms).empty());
  EXPECT_TRUE(by_name.drain(200ms).empty());
  // Counted per message, not per datagram: three messages to two receivers count 3.
  EXPECT_EQ(sent_count(), messages.size());
  EXPECT_TRUE(pass_log.empty());
  EXPECT_EQ(log.messages("OSC"), (std::vector<std::string>{"/composition/decks/2/select 1",
                                                      "/composition/layers/1/video/opacity/fadeduration 0.5",
                                                      "/composition/layers/3/clips/2/connect 1"}));
}

TEST_F(SendTest, Ipv6TargetsGetTheirOwnSocket) {
  if (!has_ipv6_loopback()) GTEST_SKIP() << "no ::1 on this machine";
  Receiver v6_main("::1"), v6_extra("::1"), v4_extra("127.0.0.1");
  state.main_target = resolve_target("::1", v6_main.port());
  state.extra_addresses = extra_target_addresses(collect_enabled_targets({
      {true, "127.0.0.1", v4_extra.port(), ""},
      {true, "::1", v6_extra.port(), ""},
  }));
  const OscMessage m{"/composition/disconnectall", {OscArg::Int(1)}};
  for (int i = 0; i < 3; ++i) send_queued_osc(state, m, Clock::now(), pass_log, status);

  // Three sends reach the IPv6 main, the IPv6 extra and the IPv4 extra alike.
  for (Receiver* r : {&v6_main, &v6_extra, &v4_extra}) EXPECT_EQ(r->drain().size(), 3u);
  EXPECT_EQ(sent_count(), 3u);
  EXPECT_TRUE(pass_log.empty()) << pass_log.front().text;

  // The simple sender of the keep-playing threads reaches both families too.
  const std::vector<SocketAddr> targets = {v4_extra.addr(), v6_main.addr()};
  // This sender takes its addresses directly; it logs an OSC line (3 becomes 4) but leaves
  // sent_count alone.
  send_osc_to_targets(*state.socket, targets, m);
  EXPECT_EQ(v4_extra.drain().size(), 1u);
  EXPECT_EQ(v6_main.drain().size(), 1u);
  EXPECT_EQ(sent_count(), 3u);  // not counted
  EXPECT_EQ(log.messages("OSC").size(), 4u);
}

TEST_F(SendTest, UnresolvedMainTargetSendsNothingAndReportsOnceASecond) {
  Receiver extra("127.0.0.2");
  // The .invalid domain never resolves, so there is no main target.
  state.main_target = resolve_target("no-such-host.invalid", 7000);
  ASSERT_FALSE(state.main_target.has_value());
  state.extra_addresses = {extra.addr()};

  const OscMessage m{"/composition/disconnectall", {OscArg::Int(1)}};
  const auto t0 = Clock::now();
  // Reported at 0, not at 0.5 or 1.0 (exactly a second after the report), again at 1.2.
  for (const auto offset : {0ms, 500ms, 1000ms, 1200ms, 2200ms, 2201ms}) {
    send_queued_osc(state, m, t0 + offset, pass_log, status);
  }
  EXPECT_EQ(pass_log, (std::vector<StatusLine>{{"OSC send failed: Invalid target address", true},
                                              {"OSC send failed: Invalid target address", true},
                                              {"OSC send failed: Invalid target address", true}}));
  EXPECT_EQ(state.last_error_report, t0 + 2201ms);
  // With no main target nothing goes out, not even to the reachable extra, yet each of the six
  // calls logs an ERR line.
  EXPECT_TRUE(extra.drain(200ms).empty());
  EXPECT_EQ(sent_count(), 0u);
  // The log file records each message as not delivered, none as sent.
  EXPECT_TRUE(log.messages("OSC").empty());
  EXPECT_EQ(log.messages("ERR"), std::vector<std::string>(6, "OSC not delivered: /composition/disconnectall 1 "
                                                              "(Invalid target address)"));
}

TEST_F(SendTest, FailingExtraIsNamedAndOthersStillReceive) {
  Receiver main("127.0.0.1"), good("127.0.0.2");
  state.main_target = main.addr();
  // Port 0 cannot be sent to: the system refuses it locally.
  state.extra_addresses = extra_target_addresses({{"127.0.0.1", 0}, {"127.0.0.2", good.port()}});
  const OscMessage m{"/a", {OscArg::Int(1)}};
  send_queued_osc(state, m, Clock::now(), pass_log, status);
  send_queued_osc(state, m, Clock::now(), pass_log, status);

  EXPECT_EQ(main.drain().size(), 2u);
  EXPECT_EQ(good.drain().size(), 2u);
  EXPECT_EQ(sent_count(), 0u);
  // One pass-log line but two ERR lines: the throttle limits the status line, not the log file.
  ASSERT_EQ(pass_log.size(), 1u);  // the second failure falls within the second
  EXPECT_TRUE(pass_log[0].is_error);
  EXPECT_EQ(pass_log[0].text.rfind("OSC send failed: 127.0.0.1:0: ", 0), 0u) << pass_log[0].text;
  // The log's OSC lines are what was sent: these messages are failures there.
  EXPECT_TRUE(log.messages("OSC").empty());
  const std::vector<std::string> errors = log.messages("ERR");
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& line : errors) {
    EXPECT_EQ(line.rfind("OSC not delivered: /a 1 (127.0.0.1:0: ", 0), 0u) << line;
  }

  // The keep-playing threads' sender logs the same way.
  send_osc_to_targets(*state.socket, std::vector<SocketAddr>{good.addr(), extra_target_addresses({{"127.0.0.1", 0}})[0]},
                      m);
  EXPECT_EQ(good.drain().size(), 1u);
  EXPECT_TRUE(log.messages("OSC").empty());
  EXPECT_EQ(log.messages("ERR").size(), 3u);
}

TEST_F(SendTest, NoSocket) {
  // A main target is set, so the failure comes from the missing socket, reported without a
  // throttle delay.
  state.socket.reset();
  state.main_target = SocketAddr::v4({127, 0, 0, 1}, 9);
  send_queued_osc(state, {"/a", {}}, Clock::now(), pass_log, status);
  EXPECT_EQ(pass_log, (std::vector<StatusLine>{{"OSC send failed: UDP socket not open", true}}));
  EXPECT_TRUE(log.messages("OSC").empty());
  EXPECT_EQ(log.messages("ERR"), (std::vector<std::string>{"OSC not delivered: /a (UDP socket not open)"}));
}

// Binding the exact address and port of a bound socket fails with the system's message.
TEST(UdpSocket, AddressInUseIsRefused) {
  auto first = UdpSocket::bind(SocketAddr::v4({127, 0, 0, 1}, 0));
  ASSERT_TRUE(first.ok());
  auto second = UdpSocket::bind(first->local_addr().value());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "Address already in use");
}

// The sender as the system reports it: from another loopback address than
// the receiver's, so that the address is checked as well as the port.
void expect_sender_reported(const SocketAddr& from) {
  auto rx = UdpSocket::bind(SocketAddr::v4({127, 0, 0, 1}, 0));
  auto tx = UdpSocket::bind(from);
  ASSERT_TRUE(rx.ok() && tx.ok());
  std::uint8_t buf[16];
  const std::uint8_t data[] = {1, 2, 3};
  ASSERT_TRUE(tx->send_to(data, rx->local_addr().value()).ok());
  auto got = rx->recv_from(buf, 1000ms);
  ASSERT_TRUE(got.ok() && got->has_value());
  EXPECT_EQ((*got)->size, 3u);
  EXPECT_EQ((*got)->from, tx->local_addr().value());
}

TEST(UdpSocket, ReportsTheSendersLoopbackAddress) {
  ORVANE_LINUX_ONLY(WineLoopbackSender);
  expect_sender_reported(SocketAddr::v4({127, 0, 0, 2}, 0));
}

// A timeout is a success with no datagram, returned no sooner than 50 ms.
TEST(UdpSocket, ReceiveTimesOutAndReportsTheSender) {
  auto rx = UdpSocket::bind(SocketAddr::v4({127, 0, 0, 1}, 0));
  auto tx = UdpSocket::bind(SocketAddr::v4({127, 0, 0, 1}, 0));
  ASSERT_TRUE(rx.ok() && tx.ok());
  std::uint8_t buf[16];
  const auto start = Clock::now();
  auto none = rx->recv_from(buf, 50ms);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  EXPECT_GE(Clock::now() - start, 50ms);

  const std::uint8_t data[] = {1, 2, 3};
  ASSERT_TRUE(tx->send_to(data, rx->local_addr().value()).ok());
  auto got = rx->recv_from(buf, 1000ms);
  ASSERT_TRUE(got.ok() && got->has_value());
  EXPECT_EQ((*got)->size, 3u);
  EXPECT_EQ((*got)->from, tx->local_addr().value());
}

}  // namespace
}  // namespace orvane
