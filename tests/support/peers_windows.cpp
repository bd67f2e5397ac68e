#include <windows.h>

#include <cstdlib>

#include "support/peers.h"

namespace orvane::test {

std::string peers_missing() {
  static const std::string why = [] {
    if (!std::getenv(kPeersVariable)) {
      return std::string("needs the Linux peers (the fake Arena, liblo, the test web servers); "
                         "scripts/test-windows starts them and sets ") +
             kPeersVariable;
    }
    PeerSession probe;
    if (!probe.is_open()) return std::string("the Linux peers named by ") + kPeersVariable + " do not answer";
    return std::string();
  }();
  return why;
}

// Wine's own call for the Unix path of a Windows path; it is not there on
// Windows itself, where there are no Linux peers either.
std::string peer_path(const std::filesystem::path& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  static const auto unix_name = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unix_name) return {};
  char* name = unix_name(std::filesystem::absolute(path).c_str());
  if (!name) return {};
  std::string out(name);
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

}  // namespace orvane::test
