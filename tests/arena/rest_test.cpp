// The REST client: response parsing and chunked decoding on their own, then
// whole reads against the fake Arena and against Python's http.server.

#include "arena/rest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "arena/arena.h"
#include "arena/composition.h"
#include "i18n/language_guard.h"
#include "platform/files.h"
#include "platform/tcp.h"
#include "support/fake_arena.h"
#include "support/peers.h"
#include "support/python_http.h"
#include "support/temp_dir.h"

namespace orvane::arena {
namespace {

using test::FakeArena;
using test::RestReply;

// Error texts expected under the default UI language, which these tests use without a
// LanguageGuard; the English and Japanese texts are checked in ArenaMessages.
const std::string kMalformed = "chunk 格式不對";
const std::string kTruncated = "chunk 被截斷";
const std::string kUnreadable = "chunk 長度讀不懂";
const std::string kIncomplete = "Arena 的回應不完整";

// When ok is true, expected is compared with the returned body; otherwise it is compared with the
// error text.
struct Case {
  std::string input;
  std::string expected;  // the body, or the error text
  bool ok;
};

// The trace prints the input of a failing case. An ok/failure mismatch asserts and so ends the
// loop, because comparing the wrong side of the Result would be meaningless.
void check_cases(const std::vector<Case>& cases, Result<std::string> (*f)(std::string_view)) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    auto r = f(c.input);
    ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? *r : r.error());
    EXPECT_EQ(c.ok ? *r : r.error(), c.expected);
  }
}

// Chunk-size lines are hex. They may have a leading '+', leading zeros, surrounding spaces or
// tabs, and a ';' extension that is ignored. Sizes count raw bytes, so a chunk can contain CR LF
// ("he\r\nl" is 5 bytes).
TEST(DecodeChunked, BodiesAndErrors) {
  // Error classes: a missing CR LF or zero-size line is malformed; a size larger than the bytes
  // left is truncated; a size that is not plain hex is unreadable. That covers empty, a sign
  // alone, '-', "0x", an inner space, a non-ASCII byte and 2^64, which does not fit 64 bits.
  check_cases(
      {
          {"5\r\nhello\r\n0\r\n\r\n", "hello", true},
          {"5;name=value\r\nhello\r\n0\r\n\r\n", "hello", true},
          {"3\r\nabc\r\n4;x\r\ndefg\r\n0;end\r\nTrailer: 1\r\n\r\n", "abcdefg", true},
          {"A\r\n0123456789\r\n0\r\n", "0123456789", true},
          {"+5\r\nhello\r\n0\r\n", "hello", true},
          {" 5 \t\r\nhello\r\n0\r\n", "hello", true},
          {"0\r\n", "", true},
          {"0000000000000000000005\r\nhello\r\n0\r\n", "hello", true},
          // The two bytes after the data are skipped unseen; what follows the
          // zero-size line is not read.
          {"5\r\nhelloXY0\r\ngarbage", "hello", true},
          {"5\r\nhe\r\nl\r\n0\r\n", "he\r\nl", true},

          {"", kMalformed, false},
          {"0", kMalformed, false},
          {"5\r\nhello\r\n", kMalformed, false},  // no zero-size line
          {"5\r\nhello\r", kMalformed, false},
          {"5\r\nhello", kMalformed, false},
          {"5\nhello\n0\n", kMalformed, false},  // no CR LF at all
          {"5\r\nhello\r\n0", kMalformed, false},

          {"a\r\nhello", kTruncated, false},
          {"5\r\n", kTruncated, false},
          {"ffffffffffffffff\r\nab\r\n0\r\n", kTruncated, false},

          {"zz\r\nhello\r\n0\r\n", kUnreadable, false},
          {"\r\nhello\r\n0\r\n", kUnreadable, false},
          {";ext\r\n\r\n", kUnreadable, false},
          {"+\r\n\r\n", kUnreadable, false},
          {"-\r\n\r\n", kUnreadable, false},
          {"-5\r\nhello\r\n0\r\n", kUnreadable, false},
          {"++5\r\nhello\r\n0\r\n", kUnreadable, false},
          {"0x5\r\nhello\r\n0\r\n", kUnreadable, false},
          {"5 5\r\nhello\r\n0\r\n", kUnreadable, false},
          {"5\xff\r\nhello\r\n0\r\n", kUnreadable, false},
          {"10000000000000000\r\n\r\n", kUnreadable, false},  // 2^64
          {"3\r\nabc\r\nq\r\n0\r\n", kUnreadable, false},
      },
      decode_chunked);
}

// The status code must read as 200 after the version. Tabs, extra spaces, '+' and leading zeros
// are accepted, and the reason text is ignored. Any other code fails with the whole status line
// quoted; 4294967496 is 2^32 + 200, so a wrapping 32-bit read would take it for 200. Invalid UTF-8
// in the quoted line becomes U+FFFD.
TEST(ReadArenaResponse, StatusHeaderAndBody) {
  const std::string chunked_body = "5\r\nhello\r\n0\r\n\r\n";
  // The header ends only at CR LF CR LF; bare LF endings leave the response incomplete. A chunked
  // body is decoded only when a line starts with the Transfer-Encoding name (any case) and
  // "chunked" appears somewhere in its value. A bare LF still separates header lines. Any one of
  // several Transfer-Encoding lines is enough.
  check_cases(
      {
          {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", "{}", true},
          {"HTTP/1.1 200 Anything at all\r\n\r\nx", "x", true},
          {"HTTP/1.0 200\r\n\r\n", "", true},
          {"HTTP/1.1\t+200\tOK\r\n\r\nx", "x", true},
          {"  HTTP/1.1   0200 OK\r\n\r\nx", "x", true},
          // Content-Length is not used: the body is everything after the header.
          {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nabc", "abc", true},
          {"HTTP/1.1 200 OK\r\n\r\n\r\n\r\n", "\r\n\r\n", true},

          {"HTTP/1.1 204 No Content\r\n\r\n", "Arena 回應 HTTP/1.1 204 No Content", false},
          {"HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\nnope", "Arena 回應 HTTP/1.1 404 Not Found", false},
          {"HTTP/1.1\r\n\r\n{}", "Arena 回應 HTTP/1.1", false},
          {"\r\n\r\n{}", "Arena 回應 ", false},
          {"HTTP/1.1 4294967496 OK\r\n\r\n", "Arena 回應 HTTP/1.1 4294967496 OK", false},
          {"HTTP/1.1 -200 OK\r\n\r\n", "Arena 回應 HTTP/1.1 -200 OK", false},
          {"HTTP/1.1 200.0 OK\r\n\r\n", "Arena 回應 HTTP/1.1 200.0 OK", false},
          {"HTTP/1.1 500 \xe2\x82\r\n\r\n", "Arena 回應 HTTP/1.1 500 \xef\xbf\xbd", false},

          {"", kIncomplete, false},
          {"HTTP/1.1 200 OK", kIncomplete, false},
          {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", kIncomplete, false},
          {"HTTP/1.1 200 OK\n\n{}", kIncomplete, false},
          {"HTTP/1.1 200 OK\r\n\r", kIncomplete, false},

          // Chunked: the header line in any case, "chunked" anywhere in it.
          {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked_body, "hello", true},
          {"HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n" + chunked_body, "hello", true},
          {"HTTP/1.1 200 OK\r\nTRANSFER-ENCODING:gzip, CHUNKED\r\n\r\n" + chunked_body, "hello", true},
          {"HTTP/1.1 200 OK\nTransfer-Encoding: chunked\r\n\r\n" + chunked_body, "hello", true},
          {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked_body,
           "hello", true},
          {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", kMalformed, false},
          // Not chunked: other values, other headers, a line that does not
          // begin with the header name.
          {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n" + chunked_body, chunked_body, true},
          {"HTTP/1.1 200 OK\r\nX-Note: transfer-encoding: chunked\r\n\r\n" + chunked_body, chunked_body, true},
          {"HTTP/1.1 200 OK\r\n Transfer-Encoding: chunked\r\n\r\n" + chunked_body, chunked_body, true},
          {"HTTP/1.1 200 chunked\r\n\r\n" + chunked_body, chunked_body, true},
      },
      read_arena_response);
}

// Each message switches with the UI language at the time of the call; nothing is cached from
// earlier calls.
TEST(ArenaMessages, FollowTheUiLanguage) {
  orvane::test::LanguageGuard language(Language::English);
  EXPECT_EQ(decode_chunked("5\r\nhello\r\n").error(), "Malformed chunk");
  EXPECT_EQ(decode_chunked("a\r\nhello").error(), "Chunk truncated");
  EXPECT_EQ(decode_chunked("zz\r\n").error(), "Unreadable chunk length");
  EXPECT_EQ(read_arena_response("HTTP/1.1 200 OK").error(), "Incomplete response from Arena");
  EXPECT_EQ(read_arena_response("HTTP/1.1 404 Not Found\r\n\r\n").error(), "Arena responded HTTP/1.1 404 Not Found");
  EXPECT_EQ(parse_decks("{}").error(), "Arena response has no deck list (decks)");
  // The parser's own error text is appended after the fixed prefix.
  EXPECT_EQ(parse_decks("<").error(), "Arena did not return JSON: " + json::parse("<").error().text());
  // A port with nothing listening, so the connection is refused rather than timing out.
  const std::uint16_t port = test::free_tcp_port();
  // The English text names host:port and the system's own text for ECONNREFUSED, so the
  // expectation holds on any platform.
  EXPECT_EQ(http_get_arena("127.0.0.1", port).error(),
            "Cannot reach Arena Webserver (127.0.0.1:" + std::to_string(port) + "): " +
                system_error_text(ECONNREFUSED) + ". Enable the REST API in Arena Preferences → Webserver");

  language.set(Language::Japanese);
  EXPECT_EQ(decode_chunked("zz\r\n").error(), "chunk の長さを読み取れません");
  EXPECT_EQ(parse_decks("[]").error(), "Arena の応答に deck 一覧（decks）がありません");
}

// ---------------------------------------------------------------- over TCP

const std::string kDoc = R"({"name":{"value":"Show"},"decks":[{"name":{"value":"A"}}],"layers":[]})";

// Spaces, tabs and the ideographic space U+3000 are trimmed from the host. The request bytes are
// checked exactly, including the Host header with the port and Connection: close, which lets the
// server end the response by closing.
TEST(HttpGetArena, SendsTheRequestToTheTrimmedHostAndReturnsTheBody) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  arena.set_composition(kDoc);
  auto body = http_get_arena(" \t127.0.0.1\u3000", arena.rest_port());
  ASSERT_TRUE(body.ok()) << body.error();
  EXPECT_EQ(*body, kDoc);
  // One call makes exactly one request.
  const auto requests = arena.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "GET /api/v1/composition HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(arena.rest_port()) +
                             "\r\nAccept: application/json\r\nConnection: close\r\n\r\n");
}

TEST(HttpGetArena, DecodesChunkedReplies) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  const std::string big(300000, 'b');
  struct Variant {
    std::string body;
    std::vector<std::size_t> sizes;
    std::string extension;
  };
  // Variants: the default chunking, one-byte chunks, uneven chunks with an extension, and a
  // 300,000-byte body in chunks larger and smaller than 64 KiB with a quoted extension.
  for (const Variant& v : std::vector<Variant>{{kDoc, {}, ""},
                                              {kDoc, {1}, ""},
                                              {kDoc, {7, 3}, "ext=1"},
                                              {big, {65536, 4096, 70000}, "a;b=\"c\""}}) {
    arena.set_reply(RestReply::chunked(v.body, v.sizes, v.extension));
    auto body = http_get_arena("127.0.0.1", arena.rest_port());
    ASSERT_TRUE(body.ok()) << body.error();
    EXPECT_EQ(*body, v.body);
  }
}

// Each kind of failure reaches the caller as one error string with the same text the parsing
// functions give on their own.
TEST(HttpGetArena, ReportsEachFailureAsOneMessage) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  const std::string port = std::to_string(arena.rest_port());
  struct Failing {
    RestReply reply;
    std::string message;
  };
  // A 0x10-byte chunk with only two bytes behind it is truncated; a complete chunk with no
  // zero-size line after it is malformed.
  const std::vector<Failing> cases = {
      {RestReply::json("<html>busy</html>", "HTTP/1.1 503 Service Unavailable"),
       "Arena 回應 HTTP/1.1 503 Service Unavailable"},
      {RestReply::raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n{}"), kIncomplete},
      {RestReply::raw(""), kIncomplete},
      {RestReply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n"), kUnreadable},
      {RestReply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n{}\r\n"), kTruncated},
      {RestReply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n"), kMalformed},
      // Closing the connection early is the normal end of a response here.
      {RestReply::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}").then_pause(
           std::chrono::milliseconds(50)),
       kMalformed},
  };
  for (const Failing& c : cases) {
    arena.set_reply(c.reply);
    auto body = http_get_arena("127.0.0.1", arena.rest_port());
    ASSERT_FALSE(body.ok()) << c.message;
    EXPECT_EQ(body.error(), c.message);
  }
  // A body that is not JSON is not this layer's concern.
  arena.set_reply(RestReply::json("<html>hello</html>"));
  auto page = http_get_arena("127.0.0.1", arena.rest_port());
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(*page, "<html>hello</html>");
}

TEST(HttpGetArena, NothingListeningAndUnresolvableHost) {
  ORVANE_SKIP_WITHOUT_PEERS();
  const std::uint16_t port = test::free_tcp_port();
  auto refused = http_get_arena("127.0.0.1", port);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "連不到 Arena 的 Webserver（127.0.0.1:" + std::to_string(port) + "）：" +
                                 system_error_text(ECONNREFUSED) +
                                 "。請到 Arena 的 Preferences → Webserver 打開 REST API");

  // A host of spaces only trims to an empty name, so the error shows nothing between "找不到 " and
  // the colon, followed by the resolver's reason.
  auto unresolved = http_get_arena("  ", 8080);
  ASSERT_FALSE(unresolved.ok());
  EXPECT_TRUE(unresolved.error().starts_with("找不到 ：")) << unresolved.error();
  // Checks that the resolver's reason follows the prefix.
  EXPECT_GT(unresolved.error().size(), std::string("找不到 ：").size());

  // A NUL byte does not cut the name short: the whole text is no host name.
  FakeArena arena;
  arena.set_composition(kDoc);
  // 15 bytes with a NUL in the middle. The full text appears in the error and the fake sees no
  // connection, so no part of it was resolved or dialled.
  const std::string with_nul("127.0.0.1\0evil", 15);
  auto cut = http_get_arena(with_nul, arena.rest_port());
  ASSERT_FALSE(cut.ok());
  EXPECT_TRUE(cut.error().starts_with("找不到 " + with_nul + "：")) << cut.error();
  EXPECT_EQ(arena.connection_count(), 0u);
}

TEST(HttpGetArena, OnlyTheFirstResolvedAddressIsTried) {
  ORVANE_SKIP_WITHOUT_PEERS();
  // The fake listens on IPv4 only: "localhost" works exactly when the
  // resolver lists its IPv4 address first.
  FakeArena arena;
  arena.set_composition(kDoc);
  auto addresses = platform::resolve_tcp("localhost", arena.rest_port());
  ASSERT_TRUE(addresses.ok() && !addresses->empty());
  auto body = http_get_arena("localhost", arena.rest_port());
  // The outcome depends on the resolver's order on this machine. When an IPv6 address comes first
  // it is tried alone and refused, and the IPv4 fake is never reached.
  if (!addresses->front().is_v6()) {
    EXPECT_TRUE(body.ok());
    EXPECT_EQ(arena.requests().at(0).find("Host: localhost:"), std::string("GET /api/v1/composition HTTP/1.1\r\n").size());
  } else {
    ASSERT_FALSE(body.ok());
    EXPECT_TRUE(body.error().starts_with("連不到 Arena 的 Webserver（localhost:")) << body.error();
    EXPECT_EQ(arena.connection_count(), 0u);
  }
}

// keep_open means the fake never closes. The read gives up with a timeout and returns the read
// error with the ETIMEDOUT text instead of the partial reply.
TEST(HttpGetArena, AServerThatNeverClosesTimesOutAndDropsWhatArrived) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  arena.set_reply(RestReply::json(kDoc).keep_open());
  auto body = http_get_arena("127.0.0.1", arena.rest_port());
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error(), "讀回應失敗：" + system_error_text(ETIMEDOUT));
}

// The cap counts the whole response including the header, so the body is kRestResponseCap minus
// the header length. The reply is cut there without error because the body is not chunked.
TEST(HttpGetArena, StopsReadingAtTheCap) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  arena.set_reply(RestReply::raw(head).then_fill(kRestResponseCap + 1024 * 1024, '7').keep_open());
  auto body = http_get_arena("127.0.0.1", arena.rest_port());
  ASSERT_TRUE(body.ok()) << body.error();
  EXPECT_EQ(body->size(), kRestResponseCap - head.size());
  EXPECT_EQ(body->find_first_not_of('7'), std::string::npos);

  // A chunked body cut at the cap cannot end properly.
  const std::string chunked_head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The declared chunk size runs past what fits under the cap, so decoding sees a short chunk and
  // reports truncation.
  arena.set_reply(RestReply::raw(chunked_head + "4000000\r\n").then_fill(kRestResponseCap, '7'));
  auto cut = http_get_arena("127.0.0.1", arena.rest_port());
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error(), kTruncated);
}

// Two threads making five calls each must give 10 correct bodies over 10 separate connections;
// each call opens its own connection.
TEST(HttpGetArena, CallsFromTwoThreadsShareNothing) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  arena.set_reply(RestReply::chunked(kDoc, {5}));
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      for (int k = 0; k < 5; ++k) {
        auto r = http_get_arena("127.0.0.1", arena.rest_port());
        if (r.ok() && *r == kDoc) ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 10);
  EXPECT_EQ(arena.connection_count(), 10u);
}

TEST(HttpGetArena, ReadsFromPythonHttpServer) {
  ORVANE_SKIP_WITHOUT_PEERS();
  test::TempDir dir;
  // http.server serves files by path, so this file answers GET /api/v1/composition.
  test::write_file(dir / "api/v1/composition", kDoc);
  test::PythonHttpServer server(dir.path());
  // Port 0 means the server did not start.
  ASSERT_NE(server.port(), 0);
  auto body = http_get_arena("127.0.0.1", server.port());
  ASSERT_TRUE(body.ok()) << body.error();
  EXPECT_EQ(*body, kDoc);

  // The same document read through fetch_decks: decks are numbered from 1 in document order.
  auto decks = fetch_decks("127.0.0.1", server.port());
  ASSERT_TRUE(decks.ok()) << decks.error();
  EXPECT_EQ(decks->composition_name, "Show");
  EXPECT_EQ(decks->decks, (std::vector<ArenaDeck>{{"A", 1, false}}));
}

}  // namespace
}  // namespace orvane::arena
