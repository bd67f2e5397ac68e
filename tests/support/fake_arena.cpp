/*
 * Builds the bytes the fake Arena serves and the encodings it checks, apart from any platform's
 * server code. Each RestReply factory turns a body into one Send step that holds a whole HTTP
 * response, and chained then_ calls append more steps for the server to replay in order.
 * FakeComposition::to_json wraps each value in {"value": ...}, and the OSC helpers encode and
 * decode through the liblo oracle.
 */
#include "support/fake_arena.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace orvane::test {

// ---------------------------------------------------------------- RestReply

std::string RestReply::json_text(std::string_view body, std::string_view status_line) {
  // The status line is given without its CRLF, and the header supplies it. Content-Length counts
  // body bytes, so "{}" gives Content-Length: 2.
  std::string text(status_line);
  text += "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  text += body;
  return text;
}

RestReply RestReply::json(std::string_view body, std::string_view status_line) {
  return raw(json_text(body, status_line));
}

RestReply RestReply::chunked(std::string_view body, std::vector<std::size_t> sizes, std::string_view extension,
                             std::string_view status_line) {
  std::string out(status_line);
  out += "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  // No sizes means one chunk holding the whole body. An empty body sends no data chunk at all,
  // only the terminating one.
  if (sizes.empty()) sizes.push_back(std::max<std::size_t>(body.size(), 1));
  std::size_t pos = 0;
  std::size_t k = 0;
  while (pos < body.size()) {
    // Sizes past the end of the list repeat the last one, a 0 becomes 1 so the loop always moves
    // on, and the final chunk is cut to what is left. A 10-byte body with sizes {4} gives chunks
    // of 4, 4 and 2.
    const std::size_t size = std::min(std::max<std::size_t>(sizes[std::min(k, sizes.size() - 1)], 1), body.size() - pos);
    char hex[32];
    // Lower-case hex with no leading zeros: a 26-byte chunk is written "1a".
    std::snprintf(hex, sizeof hex, "%zx", size);
    out += hex;
    if (!extension.empty()) out.append(";").append(extension);
    out += "\r\n";
    out.append(body.substr(pos, size));
    out += "\r\n";
    pos += size;
    ++k;
  }
  out += "0\r\n\r\n";
  return raw(out);
}

RestReply RestReply::raw(std::string_view bytes) {
  RestReply r;
  r.then_send(bytes);
  return r;
}

RestReply& RestReply::then_send(std::string_view bytes) {
  steps_.push_back(Send{std::string(bytes)});
  return *this;
}

RestReply& RestReply::then_pause(std::chrono::milliseconds pause) {
  steps_.push_back(Pause{pause});
  return *this;
}

RestReply& RestReply::then_fill(std::size_t count, char byte) {
  steps_.push_back(Fill{count, byte});
  return *this;
}

RestReply& RestReply::keep_open() {
  keep_open_ = true;
  return *this;
}

// ---------------------------------------------------------------- composition

std::string FakeComposition::to_json() const {
  using nlohmann::json;
  const auto param = [](json v) { return json{{"value", std::move(v)}}; };
  json doc;
  doc["name"] = param(name);
  doc["decks"] = json::array();
  // Deck ids come from position, counting up from 1000: the third deck gets id 1002.
  for (std::size_t i = 0; i < decks.size(); ++i) {
    doc["decks"].push_back({{"id", 1000 + i}, {"name", param(decks[i].name)}, {"selected", param(decks[i].selected)}});
  }
  doc["layers"] = json::array();
  for (const auto& layer : layers) {
    json clips = json::array();
    for (const FakeClip& c : layer) {
      json clip{{"name", param(c.name)},
                {"connected", json{{"value", c.connected}, {"options", {"Empty", "Disconnected", "Connected"}}}},
                {"transporttype", param(c.transport)}};
      // The video block appears only when a duration is set, so clips without one leave the field
      // out entirely.
      if (c.duration_ms) clip["video"] = {{"fileinfo", {{"duration_ms", *c.duration_ms}}}};
      clips.push_back(std::move(clip));
    }
    doc["layers"].push_back({{"name", param("Layer")}, {"clips", std::move(clips)}});
  }
  return doc.dump();
}

// ---------------------------------------------------------------- OSC helpers

std::string osc_message_bytes(const OscMessageSpec& message) {
  return liblo_message_bytes({message.address, osc_types_of(message.args), message.args});
}

std::string osc_bundle_bytes(const std::vector<OscMessageSpec>& messages) {
  LibloBundle bundle;  // time tag "immediately"
  for (const OscMessageSpec& m : messages) bundle.messages.push_back({m.address, osc_types_of(m.args), m.args});
  return liblo_bundle_bytes(bundle);
}

std::optional<OscMessageSpec> OscDatagram::decoded() const {
  // Bundles begin with '#', not '/', so they and any other bytes that are not a message decode to
  // nothing.
  if (bytes.empty() || bytes[0] != '/') return std::nullopt;
  auto read = liblo_read_message(bytes);
  if (!read) return std::nullopt;
  return OscMessageSpec{std::move(read->address), std::move(read->values)};
}

std::string OscDatagram::address() const {
  auto d = decoded();
  return d ? d->address : std::string();
}

std::vector<OscDatagram> FakeArena::first_column_datagrams() const {
  std::vector<OscDatagram> firsts;
  for (const OscDatagram& d : datagrams()) {
    const std::string path = d.address();
    // rfind starting at position 0 acts as a prefix test.
    if (path.rfind("/composition/columns/", 0) != 0) continue;
    bool seen = false;
    // Linear scan over the firsts kept so far, decoding each one's address again on every
    // comparison.
    for (const auto& f : firsts) seen = seen || f.address() == path;
    if (!seen) firsts.push_back(d);
  }
  return firsts;
}

}  // namespace orvane::test
