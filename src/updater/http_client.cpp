/*
 * Runs HTTPS GETs through libcurl and streams the final answer's body to a caller's handler. Each
 * HttpClient owns one easy handle that every get reuses. get points the header and body callbacks
 * at a Transfer on its stack, runs the transfer, then maps the Transfer's flags and libcurl's code
 * to an HttpFailure. At the blank line that closes each header block, on_header lets
 * Transfer::end_of_headers decide whether the block is the final answer, an interim one or a
 * followed redirect. on_body forwards only the final answer's body. libcurl's global setup runs
 * once, before the first handle is made.
 */
#include "updater/http_client.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <optional>

#include "platform/file_io.h"

namespace orvane {

namespace {

// libcurl's own short names of its failure classes (its CURLE_ names).
std::string failure_name(CURLcode code) {
  // Codes not listed here, CURLE_FAILED_INIT among them, come out as "CURLE_" followed by the
  // number; a code of 99 gives "CURLE_99".
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return "UNSUPPORTED_PROTOCOL";
    case CURLE_URL_MALFORMAT: return "URL_MALFORMAT";
    case CURLE_COULDNT_RESOLVE_PROXY: return "COULDNT_RESOLVE_PROXY";
    case CURLE_COULDNT_RESOLVE_HOST: return "COULDNT_RESOLVE_HOST";
    case CURLE_COULDNT_CONNECT: return "COULDNT_CONNECT";
    case CURLE_WEIRD_SERVER_REPLY: return "WEIRD_SERVER_REPLY";
    case CURLE_HTTP2: return "HTTP2";
    case CURLE_PARTIAL_FILE: return "PARTIAL_FILE";
    case CURLE_OUT_OF_MEMORY: return "OUT_OF_MEMORY";
    case CURLE_OPERATION_TIMEDOUT: return "OPERATION_TIMEDOUT";
    case CURLE_RANGE_ERROR: return "RANGE_ERROR";
    case CURLE_SSL_CONNECT_ERROR: return "SSL_CONNECT_ERROR";
    case CURLE_TOO_MANY_REDIRECTS: return "TOO_MANY_REDIRECTS";
    case CURLE_GOT_NOTHING: return "GOT_NOTHING";
    case CURLE_SSL_ENGINE_NOTFOUND: return "SSL_ENGINE_NOTFOUND";
    case CURLE_SEND_ERROR: return "SEND_ERROR";
    case CURLE_RECV_ERROR: return "RECV_ERROR";
    case CURLE_SSL_CERTPROBLEM: return "SSL_CERTPROBLEM";
    case CURLE_SSL_CIPHER: return "SSL_CIPHER";
    case CURLE_PEER_FAILED_VERIFICATION: return "PEER_FAILED_VERIFICATION";
    case CURLE_BAD_CONTENT_ENCODING: return "BAD_CONTENT_ENCODING";
    case CURLE_FILESIZE_EXCEEDED: return "FILESIZE_EXCEEDED";
    case CURLE_SSL_CACERT_BADFILE: return "SSL_CACERT_BADFILE";
    case CURLE_SSL_SHUTDOWN_FAILED: return "SSL_SHUTDOWN_FAILED";
    case CURLE_AGAIN: return "AGAIN";
    case CURLE_SSL_CRL_BADFILE: return "SSL_CRL_BADFILE";
    case CURLE_SSL_ISSUER_ERROR: return "SSL_ISSUER_ERROR";
    case CURLE_HTTP2_STREAM: return "HTTP2_STREAM";
    case CURLE_SSL_INVALIDCERTSTATUS: return "SSL_INVALIDCERTSTATUS";
    case CURLE_HTTP3: return "HTTP3";
    case CURLE_PROXY: return "PROXY";
    case CURLE_SSL_CLIENTCERT: return "SSL_CLIENTCERT";
    case CURLE_UNRECOVERABLE_POLL: return "UNRECOVERABLE_POLL";
    default: return "CURLE_" + std::to_string(static_cast<int>(code));
  }
}

void global_init() {
  static std::once_flag once;
  // call_once runs the setup a single time even when clients are built on several threads at once,
  // and later callers wait until it has finished.
  std::call_once(once, [] {
    // A check still running when the program ends is abandoned, not waited
    // for: the TLS library must not free its tables at exit under that thread.
    prepare_tls_library();
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  // The prefix must already be lower case, since only the letters of `s` are folded. So "HTTP/1.1
  // 200 OK" matches "http/" and "Location: x" matches "location:".
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The state of one request, shared with libcurl's callbacks.
struct Transfer {
  CURL* curl = nullptr;
  const BodyHandler* handler = nullptr;
  bool location_seen = false;  // the current header block names a Location
  bool answered = false;       // the final answer's headers are in
  long status = 0;             // an error status, when one came
  bool enough = false;         // the handler stopped reading on purpose
  std::optional<std::string> error;  // the handler's error text

  // The end of one header block: a final answer, an interim one, or a
  // redirect that libcurl follows.
  bool end_of_headers() {
    // This is the code of the block that just ended. A 301 with a Location line returns true
    // without marking the answer, so libcurl follows it and the next block is judged afresh. A 304
    // with no Location counts as the final answer.
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 100 && code < 200) return true;
    if (code >= 300 && code < 400 && location_seen) return true;
    // Returning false makes on_header return 0, which ends the transfer with a write error. get
    // then reads `status` before it looks at libcurl's code.
    if (code >= 400) {
      status = code;
      return false;
    }
    // Any other code, such as a 2xx or a 3xx without a Location, is the final answer. From this
    // point on, on_body hands the body to the handler.
    answered = true;
    if (handler->on_answer) {
      auto r = handler->on_answer();
      if (!r.ok()) {
        error = std::move(r).error();
        return false;
      }
    }
    return true;
  }
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  // libcurl passes each header line, including the status line and the blank line that closes each
  // block. Returning a count other than the line's length aborts the transfer.
  if (line == "\r\n" || line == "\n") {
    if (!t->end_of_headers()) return 0;
  } else if (starts_with_nocase(line, "http/")) {
    // A new status line starts a new block, so a Location seen in an earlier redirect does not
    // count for this one.
    t->location_seen = false;
  } else if (starts_with_nocase(line, "location:")) {
    t->location_seen = true;
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (!t->answered) return n;  // the body of an answer that is not the final one
  auto r = t->handler->on_data(std::string_view(data, n));
  if (!r.ok()) {
    t->error = std::move(r).error();
    return 0;
  }
  // A false from on_data ends the transfer just as an error does, with a write error from libcurl.
  // `enough` lets get report it as a success.
  if (!r.value()) {
    t->enough = true;
    return 0;
  }
  return n;
}

}  // namespace

std::string http_error_text(const HttpFailure& failure) {
  switch (failure.kind) {
    case HttpFailure::Kind::Status: return "伺服器回應 " + std::to_string(failure.status);
    case HttpFailure::Kind::NoAnswer: return "連不上更新伺服器(" + failure.text + ")";
    case HttpFailure::Kind::Body: return failure.text;
  }
  return failure.text;
}

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) {
  global_init();
  handle_ = curl_easy_init();
}

HttpClient::~HttpClient() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

Status<HttpFailure> HttpClient::get(const std::string& url, const BodyHandler& handler) {
  CURL* curl = static_cast<CURL*>(handle_);
  // curl_easy_init may have returned null in the constructor. This is reported as no answer, under
  // the numbered name that failure_name gives CURLE_FAILED_INIT.
  if (!curl) return fail(HttpFailure{HttpFailure::Kind::NoAnswer, 0, failure_name(CURLE_FAILED_INIT)});
  Transfer t;
  t.curl = curl;
  t.handler = &handler;
  char message[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  // The first address and every redirect target must both be https. Any other scheme ends the
  // request as NoAnswer with UNSUPPORTED_PROTOCOL.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, settings_.max_redirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout.count() * 1000));
  // No overall limit; a transfer that receives nothing for the read time-out ends.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L);
  // A rate below 1 byte per second for read_timeout seconds (30 by default) aborts the transfer
  // with OPERATION_TIMEDOUT.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings_.read_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 65536L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);

  const CURLcode rc = curl_easy_perform(curl);
  // The handle outlives this call, so its pointers to this call's Transfer and message buffer are
  // cleared before they dangle.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);

  // An error status, a handler failure and a deliberate stop all leave rc as a write error. That
  // is why the Transfer's own record is read before rc.
  if (t.status >= 400) return fail(HttpFailure{HttpFailure::Kind::Status, t.status, {}});
  if (t.error) return fail(HttpFailure{HttpFailure::Kind::Body, 0, std::move(*t.error)});
  if (t.enough) return ok();
  if (rc == CURLE_OK) {
    if (!t.answered) {
      // Nothing marked the end of the headers; take the answer as it is.
      if (!t.end_of_headers()) {
        if (t.status >= 400) return fail(HttpFailure{HttpFailure::Kind::Status, t.status, {}});
        return fail(HttpFailure{HttpFailure::Kind::Body, 0, t.error.value_or(std::string())});
      }
    }
    return ok();
  }
  // Once the final answer's headers are in, a failure concerns the body. It carries libcurl's
  // message, or the generic text for the code when the buffer is empty. Before that point it is a
  // no-answer with the short name.
  if (t.answered) {
    return fail(HttpFailure{HttpFailure::Kind::Body, 0, message[0] ? std::string(message) : curl_easy_strerror(rc)});
  }
  return fail(HttpFailure{HttpFailure::Kind::NoAnswer, 0, failure_name(rc)});
}

}  // namespace orvane
