/*
 * Tests for verifying signed update manifests, strict base64url decoding, the language fallback
 * for release notes, and the sign_manifest tool. Each manifest test signs a JSON payload with a
 * TestKey made for the run, giving text of the form payload part, full stop, signature part. That
 * text goes to verify_manifest together with the same key's public key. Failure cases compare the
 * exact error text, or only its start where the JSON reader adds its own message. The tool test
 * runs the built signing program and checks that its output verifies under the key it printed.
 */
#include "updater/manifest.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/utf8_path.h"
#include "support/child_process.h"
#include "support/linux_only.h"
#include "support/temp_dir.h"
#include "test_key.h"
#include "util/utf8.h"

namespace orvane {
namespace {

// Sixty-four lowercase hex characters, the length of a SHA-256 digest written in hex, so it passes
// the digest checks; any change of length or alphabet turns it into a failure case.
const std::string kSha(64, 'a');

std::string asset_json(const std::string& file, const std::string& size, const std::string& sha) {
  // Builds one asset object by plain concatenation. The size goes in unquoted and unchecked, so
  // callers can pass "0", and nothing in file or sha is escaped.
  return R"({"file":")" + file + R"(","size":)" + size + R"(,"sha256":")" + sha + R"("})";
}

// A payload that uses every field: notes in two languages, an explicit null mac, and a windows
// asset of 123456 bytes.
const std::string kGoodPayload = R"({"v":1,"kid":"orvane-update-1","version":"0.7.0",)"
                                 R"("notes":{"en":"Faster","ja":"速い"},"mac":null,"windows":)" +
                                 asset_json("Orvane-0.7.0_setup.exe", "123456", kSha) + "}";

// The manifest text with the signature part replaced.
std::string with_signature(const std::string& text, const std::string& signature) {
  // Keeps everything up to and including the first full stop. With no full stop, find gives npos,
  // npos + 1 wraps to 0, and only the new signature is returned.
  return text.substr(0, text.find('.') + 1) + signature;
}

TEST(VerifyManifest, AcceptsAGoodManifestWithSpaceAround) {
  const test::TestKey key;
  const std::string text = key.sign(kGoodPayload);
  // Wraps the same signed text in a newline, a CRLF with leading spaces, or a leading multibyte
  // character with a trailing tab. Every wrapping must verify, so surrounding space is stripped
  // before the text is split.
  for (const std::string& wrapped : {text, text + "\n", "  " + text + "\r\n", "\xE3\x80\x80" + text + "\t"}) {
    auto m = verify_manifest(wrapped, key.public_key);
    ASSERT_TRUE(m.ok()) << m.error();
    EXPECT_EQ(m->v, 1u);
    EXPECT_EQ(m->kid, "orvane-update-1");
    EXPECT_EQ(m->version, "0.7.0");
    EXPECT_EQ(m->notes.at("ja"), "速い");
    EXPECT_FALSE(m->mac.has_value());
    ASSERT_TRUE(m->windows.has_value());
    // The asset compares by file, size and digest; the unquoted 123456 must come back as the
    // integer size.
    EXPECT_EQ(*m->windows, (Asset{"Orvane-0.7.0_setup.exe", 123456, kSha}));
  }
}

// Each payload must verify: the three required fields alone; the fields reordered with a null
// windows and an unknown nested field that is ignored; and an asset whose digest is capital hex.
// None has notes, so notes stays an empty map.
TEST(VerifyManifest, OptionalPartsAndCapitalDigest) {
  const test::TestKey key;
  const std::string upper(64, 'F');
  for (const std::string& payload :
       {std::string(R"({"v":1,"kid":"orvane-update-1","version":"1"})"),
        std::string(R"({"windows":null,"version":"1","kid":"orvane-update-1","v":1,"extra":[1,{"a":2}]})"),
        R"({"v":1,"kid":"orvane-update-1","version":"1","windows":)" + asset_json("a.exe", "1", upper) + "}"}) {
    auto m = verify_manifest(key.sign(payload), key.public_key);
    ASSERT_TRUE(m.ok()) << payload << ": " << m.error();
    EXPECT_TRUE(m->notes.empty());
  }
}

// One failure row: a builder that receives the signing key, so signing cases can use it, and the
// error text it must produce.
struct Case {
  const char* name;
  std::function<std::string(const test::TestKey&)> text;
  std::string expected;
  bool prefix = false;  // the JSON reader's own text may follow
};

std::string payload_with_windows(const std::string& asset) {
  return R"({"v":1,"kid":"orvane-update-1","version":"0.7.0","windows":)" + asset + "}";
}

TEST(VerifyManifest, EachFailureHasItsText) {
  const test::TestKey other;
  // A well-formed signature from a key unrelated to the test, used where the payload part must
  // fail first. The error then shows the payload is rejected before any signature check.
  const std::string good_sig = [] {
    const test::TestKey k;
    const std::string t = k.sign(kGoodPayload);
    return t.substr(t.find('.') + 1);
  }();
  const std::vector<Case> cases = {
      {"no full stop", [](const auto&) { return base64url_encode(kGoodPayload); }, "更新清單格式不對"},
      {"payload with +", [&](const auto&) { return "ab+c." + good_sig; }, "更新清單格式不對"},
      {"payload with padding", [&](const auto&) { return base64url_encode("{}") + "=." + good_sig; },
       "更新清單格式不對"},
      {"signature with padding", [](const auto& k) { return k.sign(kGoodPayload) + "=="; },
       "更新清單簽章格式不對"},
      {"two full stops", [](const auto& k) { return k.sign(kGoodPayload) + ".x"; }, "更新清單簽章格式不對"},
      {"short signature", [](const auto& k) { return with_signature(k.sign(kGoodPayload), "AAAA"); },
       "更新清單簽章格式不對"},
      {"missing v", [](const auto& k) { return k.sign(R"({"kid":"orvane-update-1","version":"1"})"); },
       "更新清單格式不對:missing field `v`", true},
      {"missing asset size",
       [](const auto& k) { return k.sign(payload_with_windows(R"({"file":"a.exe","sha256":")" + kSha + "\"}")); },
       "更新清單格式不對:missing field `size`", true},
      {"kid twice",
       [](const auto& k) { return k.sign(R"({"v":1,"kid":"orvane-update-1","kid":"x","version":"1"})"); },
       "更新清單格式不對:duplicate field `kid`", true},
      {"v beyond u32",
       [](const auto& k) { return k.sign(R"({"v":4294967296,"kid":"orvane-update-1","version":"1"})"); },
       "更新清單格式不對:invalid value: integer `4294967296`, expected u32", true},
      {"payload is an array", [](const auto& k) { return k.sign("[]"); },
       "更新清單格式不對:invalid type: sequence, expected struct Manifest", true},
      {"trailing characters", [](const auto& k) { return k.sign(kGoodPayload + " x"); },
       "更新清單格式不對:trailing characters", true},
      {"kid in other case",
       [](const auto& k) { return k.sign(R"({"v":1,"kid":"Orvane-update-1","version":"1"})"); },
       "更新清單的金鑰不認得"},
      {"unknown kid before the signature",
       [](const auto& k) {
         // The signature "x" cannot be decoded, yet the expected error is the unknown-kid one, so
         // the kid is judged before the signature part is read.
         return with_signature(k.sign(R"({"v":1,"kid":"orvane-update-2","version":"1"})"), "x");
       },
       "更新清單的金鑰不認得"},
      {"signed by another key", [&](const auto&) { return other.sign(kGoodPayload); }, "更新清單簽章不符"},
      {"payload changed after signing",
       [](const auto& k) {
         // Signs the original payload but sends a copy with 0.7.0 changed to 9.9.9. The signature
         // part, together with its leading full stop, is taken from the signed text.
         std::string changed = kGoodPayload;
         changed.replace(changed.find("0.7.0"), 5, "9.9.9");
         const std::string t = k.sign(kGoodPayload);
         return base64url_encode(changed) + t.substr(t.find('.'));
       },
       "更新清單簽章不符"},
      {"signature changed",
       [](const auto& k) {
         std::string t = k.sign(kGoodPayload);
         // A 64-byte signature is 86 base64url characters, and the last one holds unused low bits.
         // Changing the character five from the end alters a real signature byte, so the result is
         // a mismatch rather than a format error.
         t[t.size() - 5] = t[t.size() - 5] == 'A' ? 'B' : 'A';
         return t;
       },
       "更新清單簽章不符"},
      {"signed v 2", [](const auto& k) { return k.sign(R"({"v":2,"kid":"orvane-update-1","version":"1"})"); },
       "更新清單版本不支援，請到官網下載新版"},
      {"empty file name", [](const auto& k) { return k.sign(payload_with_windows(asset_json("", "1", kSha))); },
       "更新清單內容不對"},
      {"file name with leading dot",
       [](const auto& k) { return k.sign(payload_with_windows(asset_json(".x.exe", "1", kSha))); },
       "更新清單內容不對"},
      {"file name with space",
       [](const auto& k) { return k.sign(payload_with_windows(asset_json("a b.exe", "1", kSha))); },
       "更新清單內容不對"},
      {"file name with a folder",
       [](const auto& k) { return k.sign(payload_with_windows(asset_json("..\\/a.exe", "1", kSha))); },
       "更新清單內容不對"},
      {"digest of 63", [](const auto& k) { return k.sign(payload_with_windows(asset_json("a", "1", kSha.substr(1)))); },
       "更新清單內容不對"},
      {"digest of 65", [](const auto& k) { return k.sign(payload_with_windows(asset_json("a", "1", kSha + "a"))); },
       "更新清單內容不對"},
      {"digest with g",
       [](const auto& k) { return k.sign(payload_with_windows(asset_json("a", "1", "g" + kSha.substr(1)))); },
       "更新清單內容不對"},
      {"size 0", [](const auto& k) { return k.sign(payload_with_windows(asset_json("a", "0", kSha))); },
       "更新清單內容不對"},
      {"bad mac asset",
       [](const auto& k) {
         // A size of 0 in the mac asset fails too, so the content rules apply to every platform's
         // asset, not only windows.
         return k.sign(R"({"v":1,"kid":"orvane-update-1","version":"1","mac":)" + asset_json("a", "0", kSha) + "}");
       },
       "更新清單內容不對"},
  };
  // The key passed to every builder. `other` is made separately, so its signatures fail under this
  // public key.
  const test::TestKey key;
  for (const Case& c : cases) {
    auto m = verify_manifest(c.text(key), key.public_key);
    ASSERT_FALSE(m.ok()) << c.name;
    // With prefix set, the error is cut to the expected length before comparing; an error shorter
    // than the expected text therefore still fails.
    EXPECT_EQ(c.prefix ? m.error().substr(0, c.expected.size()) : m.error(), c.expected) << c.name;
  }
}

// An Ed25519 signature is R followed by S, 32 bytes each. This test turns S into a larger scalar
// and expects the signature mismatch text, not a format error.
TEST(VerifyManifest, StrictSignatureScalar) {
  // S + L verifies under a lenient check (the same scalar modulo L); a strict
  // one refuses it.
  static const unsigned char kOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                           0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                           0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  const test::TestKey key;
  const std::string text = key.sign(kGoodPayload);
  // Decodes the signature part of a fresh, valid text into its 64 raw bytes.
  std::string sig = *base64url_decode(text.substr(text.find('.') + 1));
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    // Adds the table into bytes 32 to 63 as a little-endian number with carry. Any carry out of
    // the top byte is dropped.
    const unsigned sum = static_cast<unsigned char>(sig[32 + i]) + kOrder[i] + carry;
    sig[32 + i] = static_cast<char>(sum & 0xFF);
    carry = sum >> 8;
  }
  // Re-encodes the changed bytes, so only the scalar differs from the valid signature.
  auto m = verify_manifest(with_signature(text, base64url_encode(sig)), key.public_key);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error(), "更新清單簽章不符");
}

// Every malformed public key gives the same fixed error. Forty-two characters are too short for 32
// bytes and adding one makes 33. Thirty-two 0xFF bytes decode but are not a curve point, and the
// empty string decodes to nothing.
TEST(VerifyManifest, BrokenBuiltInKey) {
  const test::TestKey key;
  const std::string text = key.sign(kGoodPayload);
  const std::string not_a_point = base64url_encode(std::string(32, '\xFF'));
  for (const std::string& bad : {key.public_key.substr(0, 42), key.public_key + "A", not_a_point, std::string("")}) {
    auto m = verify_manifest(text, bad);
    ASSERT_FALSE(m.ok()) << bad;
    EXPECT_EQ(m.error(), "公鑰壞了") << bad;
  }
}

// Checks that the shipped kUpdatePublicKey decodes to exactly 32 bytes that libsodium accepts as
// an Ed25519 point.
TEST(VerifyManifest, TheBuiltInKeyIsAValidKey) {
  auto key = base64url_decode(kUpdatePublicKey);
  ASSERT_TRUE(key.has_value());
  ASSERT_EQ(key->size(), 32u);
  // sodium_init returns 0 or 1 on success and -1 on failure; the library must be ready before the
  // point check.
  ASSERT_GE(sodium_init(), 0);
  EXPECT_EQ(crypto_core_ed25519_is_valid_point(reinterpret_cast<const unsigned char*>(key->data())), 1);
}

// Unpadded base64url is accepted, including the - and _ characters and the empty string. Rejected:
// QR, whose second character sets bits past the one decoded byte; any padding; a length of 5,
// which leaves a lone character; the + and / of standard base64; and any space or newline.
TEST(Base64url, StrictDecoding) {
  EXPECT_EQ(base64url_decode("QUJD"), "ABC");
  EXPECT_EQ(base64url_decode("QQ"), "A");
  EXPECT_EQ(base64url_decode("-_8"), "\xfb\xff");
  EXPECT_EQ(base64url_decode(""), "");
  for (const char* bad : {"QR", "QQ==", "QUJDR", "+/8", "QU JD", "QUJD\n"}) {
    EXPECT_FALSE(base64url_decode(bad).has_value()) << bad;
  }
}

// A manifest with no notes gives nullopt. An exact language match wins, any other language falls
// back to the en entry, and with no en entry an unknown language gives nullopt.
TEST(ReleaseNotes, FallsBackToEnglish) {
  Manifest m;
  EXPECT_EQ(release_notes_for(m, "en"), std::nullopt);
  m.notes = {{"en", "English"}, {"ja", "日本語"}};
  EXPECT_EQ(release_notes_for(m, "ja"), "日本語");
  EXPECT_EQ(release_notes_for(m, "ko"), "English");
  EXPECT_EQ(release_notes_for(m, "EN"), "English");
  m.notes = {{"ja", "日本語"}};
  EXPECT_EQ(release_notes_for(m, "ko"), std::nullopt);
  EXPECT_EQ(release_notes_for(m, "ja"), "日本語");
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// Runs the sign_manifest program from the build folder and skips when it is absent. keygen writes
// the secret key file and prints the public key: 43 characters, 32 bytes in unpadded base64url.
// sign reads a payload from a file or standard input and prints the manifest text.
TEST(SignManifestTool, SignsWhatTheUpdaterVerifies) {
  std::filesystem::path tool = path_from_utf8(ORVANE_BINARY_DIR) / "sign_manifest";
  // On Windows the built program carries .exe, so the bare name is tried first.
  if (!std::filesystem::exists(tool)) tool += ".exe";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "the signing tool is not built";
  test::TempDir dir;
  const std::string secret = utf8_of(dir / "secret.key");
  const test::ProgramRun keygen = test::run_program(tool, {"keygen", secret});
  EXPECT_EQ(keygen.status, 0);
  const std::string public_key = std::string(trim_unicode(keygen.output));
  ASSERT_EQ(public_key.size(), 43u) << public_key;
  // An empty skip reason means POSIX modes can be checked. There the secret file must be readable
  // and writable by its owner alone.
  if (test::linux_only_skip(test::LinuxOnly::PosixModes).empty()) {
    EXPECT_EQ(std::filesystem::status(dir / "secret.key").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // An existing key file is never overwritten.
  const std::string key_file = test::read_file(dir / "secret.key");
  // A second keygen at the same path must fail and leave the key bytes exactly as they were.
  EXPECT_NE(test::run_program(tool, {"keygen", secret}).status, 0);
  EXPECT_EQ(test::read_file(dir / "secret.key"), key_file);

  // A line break of two bytes, which a text-mode input would make one.
  test::write_file(dir / "payload.json", kGoodPayload + "\r\n");
  const test::ProgramRun signed_file = test::run_program(tool, {"sign", secret, utf8_of(dir / "payload.json")});
  EXPECT_EQ(signed_file.status, 0);
  // The file mode's output, trailing newline included, must verify under the public key keygen
  // printed.
  auto m = verify_manifest(signed_file.output, public_key);
  ASSERT_TRUE(m.ok()) << signed_file.output << ": " << m.error();
  EXPECT_EQ(m->version, "0.7.0");
  // Signed byte for byte from standard input too, and printed as it is.
  const test::ProgramRun signed_input = test::run_program(tool, {"sign", secret}, dir / "payload.json");
  EXPECT_EQ(signed_input.status, 0);
  // File and standard input must give identical output.
  EXPECT_EQ(signed_input.output, signed_file.output);
  EXPECT_EQ(signed_file.output.back(), '\n');
  // The output ends in a newline and holds no CR anywhere, whatever the platform's text mode.
  EXPECT_EQ(signed_file.output.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace orvane
