#pragma once

// A fake Resolume Arena on 127.0.0.1 for tests: its web-server REST interface,
// its OSC input (recording every datagram) and its OSC output (answers to
// value queries, sent to a reply port). Everything runs on background threads
// that stop when the object goes away.
//
//   FakeArena arena;
//   arena.set_composition(FakeComposition{...}.to_json());
//   auto decks = arena::fetch_decks("127.0.0.1", arena.rest_port());
//   EXPECT_EQ(arena.requests().size(), 1u);
//
// On Windows the fake runs in the Linux peers (support/peers.h) and this
// object drives it from the test program.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "support/liblo_oracle.h"
#include "support/loopback.h"

namespace orvane::test {

// ---------------------------------------------------------------- REST

// How the REST server answers a request: a series of steps (send bytes, pause,
// send many filler bytes), then the server closes the connection, or, with
// keep_open(), holds it until the client closes it or the fake stops.
class RestReply {
 public:
  // Status line, Content-Type and Content-Length, then the body.
  static RestReply json(std::string_view body, std::string_view status_line = "HTTP/1.1 200 OK");
  // The bytes of that answer, for a reply built from steps.
  static std::string json_text(std::string_view body, std::string_view status_line = "HTTP/1.1 200 OK");
  // Status line and "Transfer-Encoding: chunked"; the body is cut into chunks
  // of the given sizes (the last size repeats; none: one chunk), each size
  // line in lower-case hex followed by ";" and `extension` when that is not
  // empty, and ended by the zero-size chunk and an empty trailer.
  static RestReply chunked(std::string_view body, std::vector<std::size_t> sizes = {},
                           std::string_view extension = {}, std::string_view status_line = "HTTP/1.1 200 OK");
  // Exactly these bytes (broken chunks, odd status lines, no header end, ...).
  static RestReply raw(std::string_view bytes);
  // Nothing yet: add steps.
  RestReply() = default;

  RestReply& then_send(std::string_view bytes);
  RestReply& then_pause(std::chrono::milliseconds pause);
  // `count` copies of `byte`, streamed without building them in memory.
  RestReply& then_fill(std::size_t count, char byte = 'x');
  // Never close the connection from the server side.
  RestReply& keep_open();

  struct Send {
    std::string bytes;
  };
  struct Pause {
    std::chrono::milliseconds duration;
  };
  struct Fill {
    std::size_t count;
    char byte;
  };
  using Step = std::variant<Send, Pause, Fill>;

  const std::vector<Step>& steps() const { return steps_; }
  bool stays_open() const { return keep_open_; }

 private:
  std::vector<Step> steps_;
  bool keep_open_ = false;
};

// A composition document in the shape Arena's REST interface gives it: every
// value wrapped in a parameter object {"value": ...}.
struct FakeClip {
  std::string name;
  std::string connected = "Connected";  // "Empty", "Disconnected", "Connected & previewing", ...
  std::string transport = "SMPTE 1";    // "Timeline", "SMPTE 1", "SMPTE 2", ...
  std::optional<double> duration_ms;    // at /video/fileinfo/duration_ms

  static FakeClip empty() { return FakeClip{"", "Empty", "Timeline", std::nullopt}; }
};

struct FakeDeck {
  std::string name;
  bool selected = false;
};

struct FakeComposition {
  std::string name = "Composition";
  std::vector<FakeDeck> decks;
  std::vector<std::vector<FakeClip>> layers;  // layer 1 first; slot 1 first

  std::string to_json() const;
};

// ---------------------------------------------------------------- OSC

struct OscMessageSpec {
  std::string address;
  std::vector<OscValue> args;
};

// Encoded with liblo.
std::string osc_message_bytes(const OscMessageSpec& message);
std::string osc_bundle_bytes(const std::vector<OscMessageSpec>& messages);

// A datagram that reached the fake's OSC input.
struct OscDatagram {
  std::string bytes;
  std::chrono::steady_clock::time_point arrival;

  // Decoded with liblo: nothing when the datagram is no well-formed message.
  // Arguments of other types than i, f, h, d and s are left out.
  std::optional<OscMessageSpec> decoded() const;
  // The address, or empty.
  std::string address() const;
};

// How the fake answers a value query (a message whose one argument is "?")
// at one address: OscAnswer(0.25f).at("/x/out/out").after(300ms).
struct OscAnswer {
  OscValue value;
  std::string reply_address;            // empty: the query's own address
  std::chrono::milliseconds delay{0};   // after the query arrived
  int ignore_first = 0;                 // queries left unanswered before answering
  bool in_bundle = false;               // sent as a bundle holding this one message

  template <class T>
    requires std::is_constructible_v<OscValue, T>
  OscAnswer(T v) : value(std::move(v)) {}  // NOLINT: implicit on purpose
  OscAnswer& at(std::string address) { reply_address = std::move(address); return *this; }
  OscAnswer& after(std::chrono::milliseconds d) { delay = d; return *this; }
  OscAnswer& ignoring_first(int n) { ignore_first = n; return *this; }
  OscAnswer& bundled() { in_bundle = true; return *this; }
};

// ---------------------------------------------------------------- the fake

class FakeArena {
 public:
  // Starts the REST server (TCP) and the OSC input (UDP) on 127.0.0.1, each
  // on a free port. The REST server answers 404 until a reply is set.
  FakeArena();
  ~FakeArena();
  FakeArena(const FakeArena&) = delete;
  FakeArena& operator=(const FakeArena&) = delete;

  static constexpr const char* host() { return "127.0.0.1"; }
  std::uint16_t rest_port() const;
  std::uint16_t osc_port() const;

  // REST: the answer to "GET /api/v1/composition" from now on (other requests
  // get 404). set_composition(json) is set_reply(RestReply::json(json)).
  void set_reply(RestReply reply);
  void set_composition(std::string_view json);
  // Every request as received (request line and header), in arrival order.
  std::vector<std::string> requests() const;
  // Connections accepted so far.
  std::size_t connection_count() const;

  // OSC input.
  std::vector<OscDatagram> datagrams() const;
  // The first datagram to each column ("/composition/columns/..."), in
  // arrival order: the column cues a show fired, each once.
  std::vector<OscDatagram> first_column_datagrams() const;
  // Waits until at least `count` datagrams arrived; false on time-out.
  bool wait_for_datagrams(std::size_t count, std::chrono::milliseconds timeout) const;
  void clear_datagrams();

  // OSC output: answers go to 127.0.0.1 at this port (none before it is set).
  void set_reply_port(std::uint16_t port);
  // The answer for queries at `address`; addresses without one stay silent.
  void set_osc_answer(std::string address, OscAnswer answer);
  void clear_osc_answers();
  // Sends any datagram to the reply port now (for instance a bundle of
  // several answers).
  void send_to_reply_port(std::string_view bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvane::test
