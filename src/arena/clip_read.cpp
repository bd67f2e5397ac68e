/*
 * Reads the live SMPTE offset and length of Arena clips. The composition is fetched over REST and
 * parsed once, and the selected deck and the SMPTE clips are taken from it. Then four OSC value
 * queries per clip are sent, and the replies are collected into a QueryTable keyed by address.
 * After the wait, timing_of turns each clip's answers into a ClipTiming or lists the clip as
 * skipped, and the timings are sorted.
 */
#include "arena/clip_read.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "arena/arena.h"
#include "arena/composition.h"
#include "arena/rest.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "osc/osc.h"
#include "platform/name_lookup.h"
#include "util/utf8.h"

namespace orvane::arena {

namespace {

using Clock = std::chrono::steady_clock;

// Example: layer 2, clip 3, tail "in" gives /composition/layers/2/clips/3/transport/position/in.
std::string clip_address(std::uint32_t layer, std::uint32_t clip, std::string_view tail) {
  std::string address = "/composition/layers/";
  address.append(std::to_string(layer)).append("/clips/").append(std::to_string(clip));
  address.append("/transport/position/").append(tail);
  return address;
}

// The four parameters asked for each clip, in this order.
enum Query { kOffset, kIn, kOut, kDuration };
constexpr std::array<std::string_view, 4> kQueryTails = {"behaviour/offset", "in", "out", "behaviour/duration"};

std::array<std::string, 4> clip_addresses(const SmpteClipInfo& clip) {
  std::array<std::string, 4> addresses;
  for (std::size_t i = 0; i < kQueryTails.size(); ++i) addresses[i] = clip_address(clip.layer, clip.clip, kQueryTails[i]);
  return addresses;
}

// Arena may answer the in and out points with their last segment repeated.
std::string_view canonical_address(std::string_view address) {
  if (address.ends_with(kRepeatedInSuffix) || address.ends_with(kRepeatedOutSuffix)) {
    // Cuts from the last slash on, so .../position/in/in becomes .../position/in and matches the
    // key stored for that query.
    address.remove_suffix(address.size() - address.rfind('/'));
  }
  return address;
}

void apply_replies(QueryTable& table, std::span<const std::uint8_t> datagram) {
  for (const OscReply& reply : decode_osc_replies(datagram)) {
    // Replies for addresses not in the table are ignored; a later reply for the same address
    // overwrites the earlier value.
    const auto entry = table.find(canonical_address(reply.address));
    if (entry != table.end()) entry->second = reply.value;
  }
}

bool all_answered(const QueryTable& table) {
  return std::all_of(table.begin(), table.end(), [](const auto& entry) { return entry.second.has_value(); });
}

bool any_answered(const QueryTable& table) {
  return std::any_of(table.begin(), table.end(), [](const auto& entry) { return entry.second.has_value(); });
}

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// The clip's timing from the answers, or none when it cannot be worked out.
std::optional<ClipTiming> timing_of(const SmpteClipInfo& clip, const QueryTable& table, std::uint32_t deck) {
  const std::array<std::string, 4> addresses = clip_addresses(clip);
  // at cannot throw here, because every clip's four addresses were put into the table before the
  // wait.
  const auto answer = [&](Query q) { return table.at(addresses[q]); };
  const std::optional<double> offset = answer(kOffset);
  const std::optional<double> out = answer(kOut);
  if (!offset || !out) return std::nullopt;

  double length = 0;
  const std::optional<double> duration = answer(kDuration);
  // The duration answer wins when it yields more than half a millisecond once one is added; e.g.
  // 0.001 gives 0.001 × 604 800 000 + 1 = 604 801 ms. A zero or missing duration falls back to the
  // file length from REST.
  if (duration && *duration * kDurationScaleMs + 1.0 > 1.5) {
    length = *duration * kDurationScaleMs + 1.0;
  } else if (clip.rest_duration_ms) {
    const double in = answer(kIn).value_or(0.0);
    // NaN answers count as no span.
    length = std::fmax(clamp01(*out) - clamp01(in), 0.0) * *clip.rest_duration_ms;
  } else {
    return std::nullopt;
  }

  // A name that is blank after trimming is replaced by the translated no-name text.
  std::string name = trim_unicode(clip.name).empty() ? std::string(tr("（無名稱）", "(no name)")) : clip.name;
  return ClipTiming{std::move(name), *offset, *offset + length, deck, clip.layer, clip.clip, clip.ltc};
}

}  // namespace

void send_pending_queries(const UdpSocket& socket, const SocketAddr& destination, const QueryTable& table) {
  OscBytes bytes;
  for (const auto& [address, answer] : table) {
    if (answer) continue;
    encode_osc(OscMessage{address, {OscArg::Str(std::string(kOscQueryArgument))}}, bytes);
    (void)socket.send_to(bytes, destination);
  }
}

Result<ClipReadResult> query_clip_timing(std::string_view host, std::uint16_t rest_port, std::uint16_t osc_port,
                                         std::uint16_t reply_port) {
  Result<std::string> body = http_get_arena(host, rest_port);
  if (!body) return fail(std::move(body).error());
  // Parsed once; the decks and the clips both read this value.
  auto parsed = json::parse(*body);
  if (!parsed) return fail(tr_format_arena_not_json(parsed.error().text()));
  const json::Value& root = parsed.value();
  Result<std::vector<ArenaDeck>> decks = decks_of(root);
  if (!decks) return fail(std::move(decks).error());

  const auto selected = std::find_if(decks->begin(), decks->end(), [](const ArenaDeck& d) { return d.selected; });
  if (selected == decks->end()) return fail(std::string(tr("Arena 沒有選取中的 deck", "No deck is selected in Arena")));
  ClipReadResult result;
  result.deck = selected->number;

  const std::vector<SmpteClipInfo> clips = smpte_clips_of(root);
  // With no SMPTE clips, the selected deck is returned without binding the reply port or sending
  // any query.
  if (clips.empty()) return result;

  Result<UdpSocket> socket = UdpSocket::bind(SocketAddr::any_v4(reply_port));
  if (!socket) return fail(tr_format_reply_port_in_use(reply_port, socket.error()));

  // The reply socket is IPv4, so the queries go to the host's IPv4 address
  // when it has one.
  const std::optional<SocketAddr> destination = resolve_target(host, osc_port);
  if (!destination) return fail(tr_format_cannot_resolve_host(host));

  QueryTable table;
  for (const SmpteClipInfo& clip : clips) {
    for (std::string& address : clip_addresses(clip)) table.emplace(std::move(address), std::nullopt);
  }

  send_pending_queries(*socket, *destination, table);
  const Clock::time_point started = Clock::now();
  bool resent = false;
  // 65 536 bytes, enough for any UDP datagram.
  std::vector<std::uint8_t> buffer(65536);
  while (!all_answered(table)) {
    const Clock::duration elapsed = Clock::now() - started;
    // The deadline is checked before each wait, so the loop ends at most one 40 ms receive after
    // 2.5 s.
    if (elapsed >= kQueryLimit) break;
    if (!resent && elapsed > kQueryResendAfter) {
      send_pending_queries(*socket, *destination, table);
      resent = true;
    }
    Result<std::optional<Datagram>> received = socket->recv_from(buffer, kQueryReceiveTimeout);
    // Receive errors and time-outs just loop again; the deadline check is what ends the wait.
    if (!received || !received->has_value()) continue;
    apply_replies(table, std::span<const std::uint8_t>(buffer.data(), (*received)->size));
  }

  // Only total silence is an error; partial answers go on to timing_of, and their clips may end up
  // in skipped.
  if (!any_answered(table)) return fail(tr_format_arena_no_osc_reply(reply_port));

  for (const SmpteClipInfo& clip : clips) {
    if (std::optional<ClipTiming> timing = timing_of(clip, table, result.deck)) {
      result.clips.push_back(std::move(*timing));
    } else {
      result.skipped.push_back(clip.name);
    }
  }
  sort_clip_timings(result.clips);
  return result;
}

}  // namespace orvane::arena
