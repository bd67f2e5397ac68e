/*
 * Runs one update check from fetch to installer. The manifest body is fetched with a size cap and
 * a UTF-8 check, then handed to verify_manifest. A copy of the verified manifest is published in
 * the shared ManifestCell under its mutex. Only when its version is newer than the running one
 * does the Windows asset come into play: a cached file with the right size and SHA-256 is reused,
 * else the body is streamed through Download into a ".part" file, hashed as it is written, and
 * renamed to the installer name only after finish() accepts it.
 */
#include "updater/update_check.h"

#include <system_error>
#include <vector>

#include "i18n/system_texts.h"
#include "platform/cache_dir.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "updater/http_client.h"
#include "util/utf8.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Texts returned in UpdateFailed, which the user sees unchanged.
constexpr const char* kNoCacheFolder = "找不到快取資料夾";
constexpr const char* kNoAssetForPlatform = "這個平台沒有更新檔";
constexpr const char* kDownloadMismatch = "下載的檔案驗證不符(可能沒下載完整)";
constexpr const char* kManifestTooLarge = "更新清單太大(超過 10 MiB)";
constexpr const char* kManifestNotText = "更新清單不是 UTF-8 文字";

// The platform whose installer (the manifest's "windows" asset) is fetched.
constexpr const char* kPlatformWord = "windows";

// The installer download: the ".part" file, the digest and the progress.
class Download {
 public:
  // The asset, progress and repaint are held by reference, so they must outlive the Download; in
  // check_and_download the asset lives inside the local manifest, which does. The hash state is
  // set up here so take() can feed it from the first piece.
  Download(fs::path part_path, const Asset& asset, std::string version, const ProgressSink& progress,
           const RepaintCallback& repaint)
      : part_path_(std::move(part_path)), asset_(asset), version_(std::move(version)), progress_(progress),
        repaint_(repaint) {
    crypto_hash_sha256_init(&sha_);
  }
  // Closes the file on every early return, such as an HTTP failure after begin().
  ~Download() { close_part(); }
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  // The server answered: open the ".part" file and report the start.
  Status<> begin() {
    // Called only from on_answer, so take() must not run before it: file_ is not open until then.
    auto file = create_or_empty_file(part_path_);
    if (!file) return fail(system_error_text(file.error()));
    file_ = std::move(*file);
    if (progress_) progress_(UpdateDownloading{version_, 0, asset_.size});
    return ok();
  }

  // One piece of the body. Reading stops once size + 1 bytes are in: a body
  // longer than announced is never read to its end.
  Result<bool> take(std::string_view piece) {
    // The limit is one byte past the announced size, so an overlong body leaves total_ at size + 1
    // and finish() rejects it. With size 100 and total_ 98, a 5-byte piece gives room 3 and a cut:
    // 3 bytes are written, total_ becomes 101, and false ends the read. A 2-byte piece gives
    // total_ 100 and reading goes on.
    const std::uint64_t limit = asset_.size + 1;
    const std::uint64_t room = limit - total_;
    const bool cut = piece.size() >= room;
    if (cut) piece = piece.substr(0, static_cast<std::size_t>(room));
    if (auto w = write_all(piece); !w.ok()) return fail(std::move(w).error());
    sha256_update(sha_, piece);
    total_ += piece.size();
    // Reports come once at least kProgressStep bytes have arrived since the last one. With
    // 100000-byte pieces that is at 300000, then 600000, so the reported points follow the piece
    // sizes.
    if (total_ - last_report_ >= kProgressStep) {
      if (progress_) progress_(UpdateDownloading{version_, total_, asset_.size});
      if (repaint_) repaint_();
      last_report_ = total_;
    }
    return !cut;
  }

  // Closes the ".part" file; true when the data matches the asset.
  bool finish() {
    // The file is closed before the checks so that a failed close counts as a mismatch. If begin()
    // never opened it, this is false as well. The expected digest is lowercased because the
    // manifest allows either case.
    const bool closed = close_part();
    return closed && total_ == asset_.size && sha256_finish(sha_) == ascii_lowercase(asset_.sha256);
  }

 private:
  Status<> write_all(std::string_view bytes) {
    if (auto w = file_.write_all(bytes); !w) return fail(system_error_text(w.error()));
    return ok();
  }

  bool close_part() {
    if (!file_.is_open()) return false;
    return file_.close().ok();
  }

  fs::path part_path_;
  const Asset& asset_;
  std::string version_;
  const ProgressSink& progress_;
  const RepaintCallback& repaint_;
  crypto_hash_sha256_state sha_{};
  File file_;
  std::uint64_t total_ = 0;
  std::uint64_t last_report_ = 0;
};

Result<std::string> fetch_manifest_text(HttpClient& client, const std::string& address) {
  std::string body;
  BodyHandler handler;
  handler.on_data = [&](std::string_view piece) -> Result<bool> {
    // This form cannot overflow: body never grows past kMaxManifestBytes, so the subtraction stays
    // non-negative. An oversized body is rejected before it is appended.
    if (piece.size() > kMaxManifestBytes - body.size()) return fail(kManifestTooLarge);
    body.append(piece);
    return true;
  };
  auto got = client.get(address, handler);
  if (!got.ok()) return fail(http_error_text(got.error()));
  // The UTF-8 check runs on the whole body, so a sequence split across pieces is not misjudged.
  if (!is_valid_utf8(body)) return fail(kManifestNotText);
  return body;
}

}  // namespace

std::string user_agent() { return "Orvane/" + std::string(kRunningVersion) + " (" + kPlatformWord + ")"; }

// Digits are read up to the first non-digit, so "3rc1" gives 3 and "rc" gives 0.
std::uint64_t parse_version_part(std::string_view part) {
  std::uint64_t value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9') break;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // value * 10 + digit fits in 64 bits exactly when value <= (UINT64_MAX - digit) / 10. On
    // overflow the whole part is 0.
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// Both versions are split at dots and the shorter is padded with zeros. So "1.2" equals "1.2.0",
// "1.10" is newer than "1.9" (10 > 9), and "1." reads as [1, 0].
bool is_newer_version(std::string_view candidate, std::string_view current) {
  auto split = [](std::string_view text) {
    std::vector<std::uint64_t> parts;
    for (;;) {
      const std::size_t dot = text.find('.');
      parts.push_back(parse_version_part(text.substr(0, dot)));
      if (dot == std::string_view::npos) break;
      text.remove_prefix(dot + 1);
    }
    return parts;
  };
  std::vector<std::uint64_t> a = split(candidate);
  std::vector<std::uint64_t> b = split(current);
  const std::size_t n = std::max(a.size(), b.size());
  a.resize(n, 0);
  b.resize(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return false;
}

std::optional<fs::path> updates_folder() {
  auto base = user_cache_dir();
  if (!base) return std::nullopt;
  return *base / "ORVANE" / "Updates";
}

std::optional<std::size_t> find_last_slash(std::string_view text) {
  const std::size_t pos = text.rfind('/');
  if (pos == std::string_view::npos) return std::nullopt;
  return pos;
}

// "a/b/m.txt" with file "x.exe" gives "a/b/x.exe". An address without a slash gets `file` appended
// to all of it.
std::string download_address(std::string_view manifest_address, std::string_view file) {
  const auto slash = find_last_slash(manifest_address);
  std::string out(slash ? manifest_address.substr(0, *slash + 1) : manifest_address);
  out += file;
  return out;
}

// Each byte becomes two digits, high half first: 0x3F gives "3f".
std::string hex_lower(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void sha256_update(crypto_hash_sha256_state& state, std::string_view bytes) {
  crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string sha256_finish(crypto_hash_sha256_state& state) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  return hex_lower(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// Reads in 64 KiB pieces until read_some returns 0 (end of file). A read error fails the whole
// hash.
Result<std::string> sha256_file_hex(const fs::path& path) {
  auto file = open_regular_file(path);
  if (!file) return fail(regular_file_error_text(file.error()));
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<char> buffer(65536);
  for (;;) {
    const auto n = file->read_some(buffer.data(), buffer.size());
    if (!n) return fail(system_error_text(n.error()));
    if (*n == 0) break;
    sha256_update(state, std::string_view(buffer.data(), *n));
  }
  return sha256_finish(state);
}

bool cached_installer_ok(const fs::path& path, const Asset& asset) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  // The size check comes first, so a file of the wrong size is never hashed.
  if (ec || size != asset.size) return false;
  auto digest = sha256_file_hex(path);
  return digest.ok() && *digest == ascii_lowercase(asset.sha256);
}

UpdateOutcome check_and_download(const std::string& manifest_address, ManifestCell& cell,
                                 const ProgressSink& progress, const RepaintCallback& repaint,
                                 const UpdateConfig& config) {
  HttpClient client(HttpSettings{user_agent(), config.ca_file, config.connect_timeout, config.read_timeout, 5});

  auto text = fetch_manifest_text(client, manifest_address);
  if (!text.ok()) return UpdateFailed{std::move(text).error()};
  auto verified = verify_manifest(*text, config.public_key);
  if (!verified.ok()) return UpdateFailed{std::move(verified).error()};
  const Manifest manifest = std::move(verified).value();
  {
    std::lock_guard lock(cell.mutex);
    cell.manifest = clone_manifest(manifest);
  }

  const std::optional<fs::path> folder = updates_folder();
  if (!folder) return UpdateFailed{kNoCacheFolder};

  // When nothing newer exists, the whole updates folder is removed along with any installer left
  // in it.
  if (!is_newer_version(manifest.version, kRunningVersion)) {
    remove_tree_no_follow(*folder);
    return UpdateUpToDate{};
  }

  if (!manifest.windows) return UpdateFailed{kNoAssetForPlatform};
  const Asset& asset = *manifest.windows;

  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (ec) return UpdateFailed{error_code_text(ec)};

  remove_entries_except(*folder, asset.file);

  const fs::path installer = *folder / path_from_utf8(asset.file);
  // A matching cached installer skips the download entirely.
  if (cached_installer_ok(installer, asset)) return UpdateReady{manifest.version, installer};

  const fs::path part = *folder / path_from_utf8(asset.file + ".part");
  Download download(part, asset, manifest.version, progress, repaint);
  BodyHandler handler;
  handler.on_answer = [&] { return download.begin(); };
  handler.on_data = [&](std::string_view piece) { return download.take(piece); };
  auto got = client.get(download_address(manifest_address, asset.file), handler);
  if (!got.ok()) return UpdateFailed{http_error_text(got.error())};

  // A size or digest mismatch removes the ".part" file, so the next check starts over.
  if (!download.finish()) {
    fs::remove(part, ec);
    return UpdateFailed{kDownloadMismatch};
  }

  // The rename comes only after verification, so the installer path only ever receives data whose
  // size and SHA-256 matched.
  fs::rename(part, installer, ec);
  if (ec) return UpdateFailed{error_code_text(ec)};
  return UpdateReady{manifest.version, installer};
}

}  // namespace orvane
