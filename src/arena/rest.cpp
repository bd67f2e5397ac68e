/*
 * Fetches Arena's composition with a hand-written HTTP/1.1 GET and returns its body.
 * http_get_arena connects to the first resolved address, sends one request with Connection: close
 * and reads until the peer closes or the cap is reached. read_arena_response accepts only status
 * 200 and hands the body to decode_chunked when a Transfer-Encoding line mentions chunked. Every
 * failure is a message built through tr, in the current UI language.
 */
#include "arena/rest.h"

#include <vector>

#include "arena/arena.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "platform/tcp.h"
#include "util/utf8.h"

namespace orvane::arena {

namespace {

// Unsigned number in the given base with one optional leading "+"; false on
// an empty text, any other character or overflow.
template <class T>
bool parse_unsigned(std::string_view s, unsigned base, T& out) {
  // Only one leading '+' is allowed; a '-' or a second '+' fails at the digit check.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  T value = 0;
  for (const char ch : s) {
    unsigned digit;
    if (ch >= '0' && ch <= '9') {
      digit = static_cast<unsigned>(ch - '0');
    } else if (base == 16 && ch >= 'a' && ch <= 'f') {
      digit = static_cast<unsigned>(ch - 'a' + 10);
    } else if (base == 16 && ch >= 'A' && ch <= 'F') {
      digit = static_cast<unsigned>(ch - 'A' + 10);
    } else {
      return false;
    }
    // Checked before multiplying: for std::uint32_t in base 10, reading 4294967296 stops at value
    // 429496729 with digit 6, since (4294967295 − 6) / 10 is 429496728.
    if (value > (static_cast<T>(-1) - digit) / base) return false;
    value = static_cast<T>(value * base + digit);
  }
  out = value;
  return true;
}

// The pieces of a text between runs of Unicode white space.
std::vector<std::string_view> split_whitespace(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  std::size_t start = std::string_view::npos;
  while (i < s.size()) {
    std::size_t len;
    // decode_utf8 gives the code point at byte i and its byte length, so the pieces are byte
    // ranges of s.
    const char32_t cp = decode_utf8(s, i, len);
    if (is_unicode_space(cp)) {
      if (start != std::string_view::npos) out.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += len;
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Only ASCII letters are folded; all other bytes are kept.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string malformed_chunk() { return std::string(tr("chunk 格式不對", "Malformed chunk")); }

}  // namespace

Result<std::string> decode_chunked(std::string_view body) {
  if (body.size() < 2) return fail(malformed_chunk());
  std::string out;
  std::string_view rest = body;
  for (;;) {
    const std::size_t line_end = rest.find("\r\n");
    if (line_end == std::string_view::npos) return fail(malformed_chunk());
    std::string line = to_valid_utf8(rest.substr(0, line_end));
    // Chunk extensions after ';' are dropped before the size is read.
    if (const std::size_t semicolon = line.find(';'); semicolon != std::string::npos) line.resize(semicolon);
    std::uint64_t size = 0;
    if (!parse_unsigned(trim_unicode(line), 16, size)) {
      return fail(std::string(tr("chunk 長度讀不懂", "Unreadable chunk length")));
    }
    // The zero-size chunk ends decoding; anything after it, such as trailers, is ignored.
    if (size == 0) return out;
    rest.remove_prefix(line_end + 2);
    // A declared size beyond the bytes received fails instead of reading past the body.
    if (size > rest.size()) return fail(std::string(tr("chunk 被截斷", "Chunk truncated")));
    out.append(rest.substr(0, size));
    // Skip the data and the line end after it, which is not examined.
    rest.remove_prefix(std::min<std::uint64_t>(size + 2, rest.size()));
    // Example: 5 CRLF hello CRLF 0 CRLF CRLF appends hello, skips 7 bytes and leaves 0 CRLF CRLF,
    // whose size line returns hello. Fewer than two bytes here means the terminating chunk never
    // came.
    if (rest.size() < 2) return fail(malformed_chunk());
  }
}

Result<std::string> read_arena_response(std::string_view response) {
  const std::size_t header_end = response.find("\r\n\r\n");
  if (header_end == std::string_view::npos) {
    return fail(std::string(tr("Arena 的回應不完整", "Incomplete response from Arena")));
  }
  const std::string header = to_valid_utf8(response.substr(0, header_end));
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Splits on LF and drops a trailing CR; the loop pushes at least one line, so lines.front()
  // below is valid.
  for (;;) {
    const std::size_t nl = header.find('\n', start);
    std::string_view line = std::string_view(header).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }

  const std::string_view status_line = lines.front();
  const std::vector<std::string_view> tokens = split_whitespace(status_line);
  std::uint32_t code = 0;
  // The code is the second token, as in HTTP/1.1 200 OK; any other code fails with the whole
  // status line in the message.
  if (tokens.size() < 2 || !parse_unsigned(tokens[1], 10, code) || code != 200) {
    return fail(tr_format_arena_responded(status_line));
  }

  bool chunked = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string lower = ascii_lower(lines[i]);
    // Header names are case-insensitive, hence the lowering; any value containing chunked counts.
    if (lower.starts_with("transfer-encoding:") && lower.find("chunked") != std::string::npos) {
      chunked = true;
      break;
    }
  }

  const std::string_view body = response.substr(header_end + 4);
  if (chunked) return decode_chunked(body);
  // No Content-Length is read: the body is everything up to where reading stopped.
  return std::string(body);
}

Result<std::string> http_get_arena(std::string_view host_text, std::uint16_t port) {
  const std::string host(trim_unicode(host_text));

  auto addresses = platform::resolve_tcp(host, port);
  if (!addresses) return fail(tr_format_cannot_resolve_host_error(host, addresses.error()));
  if (addresses->empty()) return fail(tr_format_cannot_resolve_host(host));

  // Only the first address is tried.
  auto stream = platform::TcpStream::connect(addresses->front(), kRestConnectTimeout);
  if (!stream) return fail(tr_format_arena_webserver_unreachable(host, port, stream.error()));
  stream->set_receive_timeout(kRestIoTimeout);
  stream->set_send_timeout(kRestIoTimeout);

  const std::string port_text = std::to_string(port);
  std::string request;
  request.append("GET ").append(kCompositionPath).append(" HTTP/1.1\r\n");
  request.append("Host: ").append(host).append(":").append(port_text).append("\r\n");
  request.append("Accept: application/json\r\n");
  // Connection: close makes the server end the connection after the response, which is how the
  // read loop knows the response is complete.
  request.append("Connection: close\r\n\r\n");
  if (auto sent = stream->write_all(request); !sent) return fail(tr_format_request_send_failed(sent.error()));

  // Read until the peer closes; past the cap the rest is not read.
  std::string response;
  constexpr std::size_t kStep = 64 * 1024;
  while (response.size() < kRestResponseCap) {
    const std::size_t old_size = response.size();
    // Each pass grows the buffer by up to 64 KiB without passing the cap, reads into that tail,
    // then shrinks it to the bytes received; a read of 0 means the peer closed.
    const std::size_t want = std::min(kStep, kRestResponseCap - old_size);
    response.resize(old_size + want);
    auto got = stream->read_some(response.data() + old_size, want);
    if (!got) return fail(tr_format_response_read_failed(got.error()));
    response.resize(old_size + *got);
    if (*got == 0) break;
  }
  return read_arena_response(response);
}

}  // namespace orvane::arena
