/*
 * Runs sox in the Linux peers with both paths mapped to their view; -1 when either path maps to
 * nothing or the peers' answer has no status.
 */
#include "support/peers.h"
#include "support/sox.h"

namespace orvane::test {

int sox_convert(const std::filesystem::path& in, const std::vector<std::string>& output_options,
                const std::filesystem::path& out) {
  const std::string from = peer_path(in);
  const std::string to = peer_path(out);
  if (from.empty() || to.empty()) return -1;
  PeerSession session;
  const nlohmann::json answer =
      session.call({{"op", "sox"}, {"in", from}, {"options", output_options}, {"out", to}});
  return answer.value("status", -1);
}

}  // namespace orvane::test
