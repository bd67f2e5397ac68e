// Fuzzes manifest verification. An input whose first byte is even is verified
// as it stands with the built-in key; otherwise the rest is taken as a JSON
// payload, signed with a key made for this run and verified with that key, so
// the reading of the payload and the checks after the signature are reached.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "updater/manifest.h"

namespace {

struct RunKey {
  std::string public_key;
  std::string secret;
  RunKey() {
    if (sodium_init() < 0) std::abort();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    public_key = orvane::base64url_encode(std::string_view(reinterpret_cast<const char*>(pk), sizeof pk));
    secret.assign(reinterpret_cast<const char*>(sk), sizeof sk);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const RunKey key;
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    auto m = orvane::verify_manifest(rest);
    if (m.ok()) std::abort();  // nothing can be signed with the built-in key here
    return 0;
  }
  auto m = orvane::verify_manifest(orvane::sign_manifest_payload(rest, key.secret), key.public_key);
  if (m.ok()) {
    // A verified manifest keeps its promises.
    if (m->v != 1 || m->kid != orvane::kUpdateKeyId) std::abort();
    for (const auto* asset : {&m->mac, &m->windows}) {
      if (!*asset) continue;
      const auto& a = **asset;
      if (a.file.empty() || a.file[0] == '.' || orvane::has_bad_file_name_char(a.file) || a.size == 0 ||
          a.sha256.size() != 64 || orvane::has_non_hex_char(a.sha256)) {
        std::abort();
      }
    }
    (void)orvane::release_notes_for(*m, "ja");
  }
  return 0;
}
