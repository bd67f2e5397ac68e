#pragma once

// Where the show's OSC goes: the main Arena machine (resolved from the
// settings' host and port) and the enabled extra machines (IP addresses only,
// never resolved by name), and how one message reaches all of them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "osc/osc.h"
#include "platform/udp.h"
#include "show/options.h"
#include "util/result.h"
#include "worker/commands.h"

namespace orvane {

// A sending socket: IPv4 bound to "0.0.0.0:0" when opened, and IPv6 bound to
// "[::]:0" the first time an IPv6 target is sent to, so every target is
// reached from a socket of its own address family.
class OscSocket {
 public:
  // Binds the IPv4 socket; the system's error text when that fails.
  static Result<OscSocket> open();

  // Sends one datagram from the socket of the target's family (binding the
  // IPv6 one first when needed). The system's error text on failure.
  Status<> send_to(std::span<const std::uint8_t> bytes, const SocketAddr& to);

 private:
  explicit OscSocket(UdpSocket v4) : v4_(std::move(v4)) {}
  UdpSocket v4_;
  std::optional<UdpSocket> v6_;
};

// An enabled extra target: host trimmed of white space, port.
struct EnabledTarget {
  std::string host;
  std::uint16_t port = 0;

  bool operator==(const EnabledTarget&) const = default;
};

// The enabled targets whose trimmed host is not empty, in list order.
std::vector<EnabledTarget> collect_enabled_targets(const std::vector<Target>& targets);

// The socket addresses of the pairs whose host is an IP address (IPv4
// dotted-decimal or IPv6 text form), in order. Extra targets are never
// resolved by name.
std::vector<SocketAddr> extra_target_addresses(const std::vector<EnabledTarget>& targets);

// The pairs whose host is not an IP address (a name, "host:port"...), in
// order: they are left out of the targets and receive nothing. The worker
// names them once, when it makes the target list, not with every message.
std::vector<EnabledTarget> unaddressed_targets(const std::vector<EnabledTarget>& targets);

// The worker's sending state.
struct OscSendState {
  std::optional<OscSocket> socket;           // none when the bind at start failed
  std::optional<SocketAddr> main_target;     // none when the host did not resolve
  std::vector<SocketAddr> extra_addresses;
  std::optional<std::chrono::steady_clock::time_point> last_error_report;
  OscBytes buffer;                           // reused for every encoding
};

// Sends one message of the worker's queue: one encoding, the main target,
// then every extra address, and one log-file line: "OSC" when every target
// took it, else an error line naming the failure. `sent_count` grows only when
// every target took it. A failure (no socket, no main target, a send error;
// the last failing target is named) becomes an error line in `pass_log` at
// most once a second, counted from `send_time`, the time the pass began
// sending. Nothing is retried.
void send_queued_osc(OscSendState& state, const OscMessage& message, std::chrono::steady_clock::time_point send_time,
                     std::vector<StatusLine>& pass_log, SharedWorkerStatus& status);

// Encodes the message and sends it to each target in order, going on after
// a failure; then one log-file line as for send_queued_osc. Counts nothing.
void send_osc_to_targets(OscSocket& socket, std::span<const SocketAddr> targets, const OscMessage& message);

}  // namespace orvane
