/*
 * Shared parts of the test server on both systems: the SHA-256 helper, and readers of the files
 * the server keeps in its folder, namely the certificate, the requests log (one line per request,
 * path and User-Agent split by a tab) and the empty end-stalls file.
 */
#include "support/test_server.h"

#include <sstream>

#include "platform/utf8_path.h"
#include "updater/update_check.h"

namespace orvane::test {

// All of `data` goes through the streaming helpers of updater/update_check.h in one update.
std::string sha256_hex(std::string_view data) {
  crypto_hash_sha256_state s;
  crypto_hash_sha256_init(&s);
  sha256_update(s, data);
  return sha256_finish(s);
}

namespace {

// Column 0 is the text before a line's first tab (the whole line without one), any other column
// the text after it; "/a.json\tcurl/8" gives "/a.json" and "curl/8".
std::vector<std::string> log_column(const std::filesystem::path& log, int column) {
  std::vector<std::string> out;
  std::istringstream lines(read_file(log));
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    out.push_back(column == 0 ? line.substr(0, tab) : (tab == std::string::npos ? "" : line.substr(tab + 1)));
  }
  return out;
}

}  // namespace

std::string TestServer::ca_file() const { return utf8_of(dir_ / "cert.pem"); }

std::vector<std::string> TestServer::requested_paths() const { return log_column(dir_ / "requests.log", 0); }

std::vector<std::string> TestServer::user_agents() const { return log_column(dir_ / "requests.log", 1); }

void TestServer::end_stalls() const { write_file(dir_ / "end-stalls", ""); }

void TestServer::clear_log() {
  // The error is dropped, so clearing a log not yet written is no failure.
  std::error_code ec;
  std::filesystem::remove(dir_ / "requests.log", ec);
}

}  // namespace orvane::test
