#include "support/peers.h"

namespace orvane::test {

// The fake Arena, liblo and the test servers run in the test program.
std::string peers_missing() { return {}; }

std::string peer_path(const std::filesystem::path& path) { return path.string(); }

}  // namespace orvane::test
