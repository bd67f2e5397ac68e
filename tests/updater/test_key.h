#pragma once

#include <sodium.h>

#include <string>
#include <string_view>

#include "updater/manifest.h"

namespace orvane::test {

// An Ed25519 key pair made for one test run; nothing of it is ever stored.
struct TestKey {
  std::string public_key;  // base64url, as the updater's configuration holds it
  std::string secret;      // 64 bytes

  TestKey() {
    if (sodium_init() < 0) return;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    public_key = base64url_encode(std::string_view(reinterpret_cast<const char*>(pk), sizeof pk));
    secret.assign(reinterpret_cast<const char*>(sk), sizeof sk);
  }

  std::string sign(std::string_view payload_json) const { return sign_manifest_payload(payload_json, secret); }
};

}  // namespace orvane::test
