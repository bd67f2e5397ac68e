#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvane {

// Settings of the updater's HTTPS client. Certificates and host names are
// always verified; there is no setting that turns this off. Only https
// addresses are fetched, redirects included.
struct HttpSettings {
  std::string user_agent;
  std::string ca_file;  // a CA bundle to trust instead of the system's (empty: the system's)
  std::chrono::seconds connect_timeout{10};
  std::chrono::seconds read_timeout{30};  // longest wait for more data
  long max_redirects = 5;
};

// Why a request failed.
struct HttpFailure {
  enum class Kind {
    NoAnswer,  // failed before the server answered; `text` is the client's short name of the failure
    Status,    // answered with an error status (400 or more) in `status`
    Body,      // failed after the answer: reading the body, or the body handler refused; `text` says why
  };
  Kind kind = Kind::NoAnswer;
  long status = 0;
  std::string text;
};

// "伺服器回應 404" for an error status, "連不上更新伺服器(COULDNT_CONNECT)" for
// a request that got no answer, the failure's own text otherwise.
std::string http_error_text(const HttpFailure& failure);

// What a GET does with the answer.
struct BodyHandler {
  // The server answered with a success status; the body follows. An error
  // text stops the transfer (HttpFailure::Body with that text).
  std::function<Status<>()> on_answer;
  // One piece of the body. Returns true to read on, false when enough was read
  // (the request then ends without error), or an error text that stops it.
  std::function<Result<bool>(std::string_view piece)> on_data;
};

// One client: one connection pool, used for several requests one after the
// other (one thread at a time).
class HttpClient {
 public:
  explicit HttpClient(HttpSettings settings);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET `url`, following at most `max_redirects` redirects, streaming the
  // body of the final answer to `handler`.
  Status<HttpFailure> get(const std::string& url, const BodyHandler& handler);

 private:
  HttpSettings settings_;
  void* handle_ = nullptr;  // CURL*
};

}  // namespace orvane
