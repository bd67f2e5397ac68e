/*
 * Sends OSC datagrams to the main Arena target and the extra targets and logs each outcome.
 * OscSocket opens an IPv4 socket at once and binds an IPv6 one only on the first IPv6 destination,
 * keeping it for later sends. The three target helpers turn the settings' list into usable
 * addresses and the hosts left out. send_queued_osc serves the worker's queue through its
 * OscSendState, reusing one buffer, while send_osc_to_targets serves one-off sends on a caller's
 * socket.
 */
#include "worker/targets.h"

#include <mutex>

#include "i18n/messages.h"
#include "i18n/tr.h"
#include "logfile/log_file.h"
#include "util/utf8.h"

namespace orvane {

Result<OscSocket> OscSocket::open() {
  auto v4 = UdpSocket::bind(SocketAddr::any_v4());
  // The bind's error text is passed on unchanged.
  if (!v4) return fail(std::move(v4).error());
  return OscSocket(std::move(v4).value());
}

Status<> OscSocket::send_to(std::span<const std::uint8_t> bytes, const SocketAddr& to) {
  if (!to.is_v6()) return v4_.send_to(bytes, to);
  if (!v6_) {
    auto v6 = UdpSocket::bind(SocketAddr::any_v6());
    // A failed IPv6 bind leaves v6_ empty, so the next IPv6 send tries the bind again; IPv4 sends
    // are unaffected.
    if (!v6) return fail(std::move(v6).error());
    v6_.emplace(std::move(v6).value());
  }
  return v6_->send_to(bytes, to);
}

std::vector<EnabledTarget> collect_enabled_targets(const std::vector<Target>& targets) {
  std::vector<EnabledTarget> out;
  for (const Target& t : targets) {
    if (!t.enabled) continue;
    const std::string_view host = trim_unicode(t.host);
    if (host.empty()) continue;
    out.push_back(EnabledTarget{std::string(host), t.port});
  }
  return out;
}

std::vector<SocketAddr> extra_target_addresses(const std::vector<EnabledTarget>& targets) {
  std::vector<SocketAddr> out;
  for (const EnabledTarget& t : targets) {
    // Only literal IP text parses; a name is dropped here and reported by unaddressed_targets.
    if (auto addr = SocketAddr::parse_ip(t.host, t.port)) out.push_back(*addr);
  }
  return out;
}

std::vector<EnabledTarget> unaddressed_targets(const std::vector<EnabledTarget>& targets) {
  std::vector<EnabledTarget> out;
  for (const EnabledTarget& t : targets) {
    if (!SocketAddr::parse_ip(t.host, t.port)) out.push_back(t);
  }
  return out;
}

namespace {

// The log file records what was sent: an "OSC" line for a message that
// reached every target, an error line naming the failure for one that did
// not.
void log_send_outcome(const OscMessage& message, const std::optional<std::string>& error) {
  if (error) {
    write_log_line("ERR", tr_format_osc_not_delivered(osc_display_text(message), *error));
  } else {
    write_log_line("OSC", osc_display_text(message));
  }
}

}  // namespace

void send_queued_osc(OscSendState& state, const OscMessage& message, std::chrono::steady_clock::time_point send_time,
                     std::vector<StatusLine>& pass_log, SharedWorkerStatus& status) {
  std::optional<std::string> error;
  if (!state.socket) {
    error = std::string(tr("UDP socket 沒開", "UDP socket not open"));
  } else if (!state.main_target) {
    error = std::string(tr("目標位址無效", "Invalid target address"));
  } else {
    encode_osc(message, state.buffer);
    // The main target's error is overwritten by any later extra failure, so the line names the
    // last failing target.
    if (auto sent = state.socket->send_to(state.buffer, *state.main_target); !sent) error = std::move(sent).error();
    for (const SocketAddr& extra : state.extra_addresses) {
      if (auto sent = state.socket->send_to(state.buffer, extra); !sent) {
        error = extra.to_string() + ": " + sent.error();
      }
    }
  }
  log_send_outcome(message, error);

  // Only a message that reached every target is counted.
  if (!error) {
    std::lock_guard<std::mutex> lock(status.mutex);
    ++status.status.sent_count;
    return;
  }
  // Strictly more than one second since the last reported line: failures at 0 s, 0.5 s and 1.2 s
  // report at 0 s and 1.2 s.
  if (!state.last_error_report || send_time - *state.last_error_report > std::chrono::seconds(1)) {
    pass_log.push_back(StatusLine{tr_format_osc_send_failed(*error), true});
    state.last_error_report = send_time;
  }
}

void send_osc_to_targets(OscSocket& socket, std::span<const SocketAddr> targets, const OscMessage& message) {
  // Encoded once for all targets; an empty target list sends nothing and logs an OSC line.
  const OscBytes bytes = encode_osc(message);
  std::optional<std::string> error;
  for (const SocketAddr& target : targets) {
    if (auto sent = socket.send_to(bytes, target); !sent) error = target.to_string() + ": " + sent.error();
  }
  log_send_outcome(message, error);
}

}  // namespace orvane
