#include "show/data_folder.h"

#include <cerrno>
#include <mutex>
#include <set>

#include "i18n/messages.h"
#include "i18n/system_texts.h"
#include "i18n/tr.h"
#include "platform/cache_dir.h"
#include "platform/entry_kind.h"
#include "platform/error_output.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "show/file_limit.h"
#include "util/utf8.h"

namespace fs = std::filesystem;

namespace orvane {

namespace {

constexpr std::string_view kInvalidUtf8 = "stream did not contain valid UTF-8";

std::once_flag g_data_folder_once;
std::optional<fs::path> g_data_folder;

// Settings files that could not be used and could not be copied either: they
// are not replaced until a copy has been made.
std::mutex g_protected_mutex;
std::set<fs::path> g_protected;

fs::path protect_key(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  return (ec ? p : abs).lexically_normal();
}

bool exists_at(const fs::path& p) {
  std::error_code ec;
  return fs::status(p, ec).type() != fs::file_type::not_found && !ec;
}

fs::path bad_copy_path(const fs::path& p) {
  fs::path out = p;
  out += ".bad";
  return out;
}

// Why a settings file is not copied beside itself: only what the settings
// reader reads is copied. A folder, a FIFO or a device is not (a copy would
// wait for a writer or read without end), nor a file over the size limit (its
// copy could fill the disk).
std::optional<std::string> refused_copy(const fs::path& p) {
  Result<File, RegularFileError> file = open_regular_file(p);
  if (!file) return regular_file_error_text(file.error());
  const Result<File::Info, int> info = file->info();
  if (info && info->size > kMaxShowFileBytes) {
    return regular_file_error_text(
        RegularFileError{RegularFileError::Kind::TooLarge, 0, info->size, kMaxShowFileBytes});
  }
  return std::nullopt;
}

// Copies an unusable settings file to its ".bad" sibling. Success releases any
// protection of the file; failure protects it. Returns the copy's error text.
std::optional<std::string> back_up_unusable(const fs::path& p) {
  std::optional<std::string> error = refused_copy(p);
  if (!error) {
    std::error_code ec;
    fs::copy_file(p, bad_copy_path(p), fs::copy_options::overwrite_existing, ec);
    if (ec) error = error_code_text(ec);
  }
  std::lock_guard lock(g_protected_mutex);
  if (error) {
    g_protected.insert(protect_key(p));
    return error;
  }
  g_protected.erase(protect_key(p));
  return std::nullopt;
}

// A settings file that was not read at all is kept as it is: it is not
// saved over while it stays there.
void keep_unread(const fs::path& p) {
  std::lock_guard lock(g_protected_mutex);
  g_protected.insert(protect_key(p));
}

// What came of reading a settings file.
enum class ReadOutcome {
  Ok,
  Missing,
  Unusable,  // read, or tried, and not usable: copied beside itself
  NotRead,   // not a regular file, or too large: neither read nor copied
};

struct ReadText {
  ReadOutcome outcome;
  std::string text;   // Ok: the file's text
  std::string error;  // Unusable, NotRead: why
};

ReadText read_settings_text(const fs::path& p) {
  auto bytes = read_regular_file(p, kMaxShowFileBytes);
  if (!bytes.ok()) {
    const RegularFileError& e = bytes.error();
    if (e.kind == RegularFileError::Kind::System && e.err == ENOENT) return {ReadOutcome::Missing, {}, {}};
    const bool not_read = e.kind != RegularFileError::Kind::System || e.err == EISDIR;
    return {not_read ? ReadOutcome::NotRead : ReadOutcome::Unusable, {}, regular_file_error_text(e)};
  }
  if (!is_valid_utf8(*bytes)) return {ReadOutcome::Unusable, {}, std::string(kInvalidUtf8)};
  return {ReadOutcome::Ok, std::move(*bytes), {}};
}

std::optional<LoadedSettings> import_earlier(const std::optional<fs::path>& earlier_file) {
  if (!earlier_file) return std::nullopt;
  ReadText read = read_settings_text(*earlier_file);
  if (read.outcome != ReadOutcome::Ok) return std::nullopt;
  auto parsed = settings_from_json(read.text);
  if (!parsed.ok()) return std::nullopt;
  Settings s = std::move(*parsed);
  s.device.clear();
  sort_cues(s.cues);
  const auto n = static_cast<std::int64_t>(s.cues.size());
  return LoadedSettings{std::move(s), tr_format_imported_old_settings(n)};
}

std::optional<std::string> join_messages(std::optional<std::string> a, std::optional<std::string> b) {
  if (!a) return b;
  if (!b) return a;
  return *a + "\n" + *b;
}

}  // namespace

std::optional<fs::path> appdata_path(std::string_view folder_name) {
  auto base = app_data_base();
  if (!base) return std::nullopt;
  return *base / path_from_utf8(folder_name);
}

fs::path with_extension(const fs::path& path, std::string_view ext) {
  fs::path out = path;
  out.replace_extension(path_from_utf8(ext));
  return out;
}

Status<std::string> copy_dir_all(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return fail(error_code_text(ec));
  fs::directory_iterator it(source, ec);
  if (ec) return fail(error_code_text(ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(error_code_text(ec));
    const fs::directory_entry& entry = *it;
    const auto kind = entry_kind(entry.path());
    if (!kind) return fail(system_error_text(kind.error()));
    const fs::path dest = target / entry.path().filename();
    // Links and junctions are skipped: one that leads back up the tree would
    // copy it again and again.
    if (*kind == EntryKind::Link) continue;
    if (*kind == EntryKind::Folder) {
      auto r = copy_dir_all(entry.path(), dest);
      if (!r.ok()) return r;
      continue;
    }
    fs::copy_file(entry.path(), dest, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(error_code_text(ec));
  }
  if (ec) return fail(error_code_text(ec));
  return ok();
}

fs::path migrate_data_folder(const fs::path& fresh, const fs::path& earlier) {
  if (exists_at(fresh)) return fresh;
  std::error_code ec;
  const fs::file_status earlier_status = fs::status(earlier, ec);
  if (ec || !fs::is_directory(earlier_status)) return fresh;

  const fs::path staging = with_extension(fresh, "migrating");
  auto run = [&]() -> Status<std::string> {
    std::error_code e;
    // A leftover of an interrupted or failed run goes first, however deep,
    // without following a link in it. What cannot be removed ends the
    // attempt: copied on top, it would end up in the new folder.
    remove_tree_no_follow(staging);
    const auto left = entry_kind(staging);
    if (!left) return fail(system_error_text(left.error()));
    if (*left != EntryKind::Missing) return fail(system_error_text(EEXIST));
    fs::create_directories(staging, e);
    if (e) return fail(error_code_text(e));
    for (const char* name : {"settings-v2.json", "backups", "logs"}) {
      const fs::path src = earlier / name;
      const fs::path dst = staging / name;
      const fs::file_status st = fs::status(src, e);
      if (fs::is_directory(st)) {
        auto r = copy_dir_all(src, dst);
        if (!r.ok()) return r;
      } else if (fs::is_regular_file(st)) {
        fs::copy_file(src, dst, fs::copy_options::overwrite_existing, e);
        if (e) return fail(error_code_text(e));
      }
      e.clear();
    }
    fs::rename(staging, fresh, e);
    if (e) return fail(error_code_text(e));
    return ok();
  };
  auto r = run();
  if (r.ok()) return fresh;
  const std::string line = "資料夾搬移失敗,沿用 " + utf8_of(earlier) + ":" + r.error() + "\n";
  write_error_text(line);
  remove_tree_no_follow(staging);
  return earlier;
}

std::optional<fs::path> init_data_folder() {
  auto fresh = appdata_path("ORVANE");
  if (!fresh) return std::nullopt;
  auto earlier = appdata_path("Tessmar");
  if (!earlier) return std::nullopt;
  return migrate_data_folder(*fresh, *earlier);
}

void ensure_data_folder() {
  std::call_once(g_data_folder_once, [] { g_data_folder = init_data_folder(); });
}

std::optional<fs::path> data_folder() {
  ensure_data_folder();
  return g_data_folder;
}

std::optional<fs::path> settings_path() {
  auto folder = data_folder();
  if (!folder) return std::nullopt;
  return *folder / "settings-v2.json";
}

LoadedSettings load_settings(const std::optional<fs::path>& settings_file) {
  if (settings_file) return load_settings_from(SettingsSources{settings_file, std::nullopt, std::nullopt});
  std::optional<fs::path> earlier;
  if (auto folder = appdata_path("Tessmar")) earlier = *folder / "settings.json";
  return load_settings_from(SettingsSources{std::nullopt, settings_path(), earlier});
}

LoadedSettings load_settings_from(const SettingsSources& sources) {
  if (sources.given) {
    const fs::path& p = *sources.given;
    ReadText read = read_settings_text(p);
    if (read.outcome == ReadOutcome::Missing) return {default_settings(), std::nullopt};
    if (read.outcome == ReadOutcome::NotRead) {
      keep_unread(p);
      return {default_settings(), tr_format_settings_not_read(read.error)};
    }
    std::string error;
    if (read.outcome == ReadOutcome::Ok) {
      auto parsed = settings_from_json(read.text);
      if (parsed.ok()) return {std::move(*parsed), std::nullopt};
      error = parsed.error().text();
    } else {
      error = std::move(read.error);
    }
    if (auto copy_error = back_up_unusable(p)) {
      return {default_settings(), tr_format_settings_unreadable_not_backed_up(*copy_error, error)};
    }
    return {default_settings(), tr_format_settings_unreadable_backed_up_as(utf8_of(bad_copy_path(p)), error)};
  }

  std::optional<std::string> message;
  if (sources.default_file) {
    const fs::path& p = *sources.default_file;
    ReadText read = read_settings_text(p);
    if (read.outcome == ReadOutcome::Ok) {
      auto parsed = settings_from_json(read.text);
      if (parsed.ok()) return {std::move(*parsed), std::nullopt};
      const std::string error = parsed.error().text();
      if (auto copy_error = back_up_unusable(p)) {
        return {default_settings(), tr_format_settings_unreadable_not_backed_up(*copy_error, error)};
      }
      return {default_settings(), tr_format_settings_backed_up_bad(error)};
    }
    if (read.outcome == ReadOutcome::NotRead) {
      keep_unread(p);
      message = tr_format_settings_not_read(read.error);
    } else if (read.outcome == ReadOutcome::Unusable) {
      // Not readable as text: keep a copy, then fall back to the import.
      if (auto copy_error = back_up_unusable(p)) {
        message = tr_format_settings_unreadable_not_backed_up(*copy_error, read.error);
      } else {
        message = tr_format_settings_backed_up_bad(read.error);
      }
    }
  }
  if (auto imported = import_earlier(sources.earlier_file)) {
    imported->message = join_messages(std::move(message), std::move(imported->message));
    return std::move(*imported);
  }
  return {default_settings(), std::move(message)};
}

Status<std::string> save_settings(const Settings& settings, const std::optional<fs::path>& settings_file) {
  std::optional<fs::path> target = settings_file ? settings_file : settings_path();
  if (!target) return fail(std::string(tr("找不到使用者資料夾", "User data folder not found")));
  const fs::path& p = *target;
  if (p.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    if (ec) return fail(error_code_text(ec));
  }
  auto text = settings_to_json(settings);
  if (!text.ok()) return fail(std::move(text).error());
  bool is_protected;
  {
    std::lock_guard lock(g_protected_mutex);
    is_protected = g_protected.count(protect_key(p)) > 0;
    if (is_protected && !exists_at(p)) {  // gone meanwhile: nothing left to lose
      g_protected.erase(protect_key(p));
      is_protected = false;
    }
  }
  if (is_protected) {
    // Try the copy again; only a successful copy lets the file be replaced.
    if (back_up_unusable(p)) {
      return fail(std::string(tr("設定檔讀不懂又無法備份，所以沒有覆寫它",
                                 "The settings file is unreadable and could not be backed up, so it was not overwritten")));
    }
  }
  Status<FileWriteError> written = replace_file_durably(p, *text, "json.tmp");
  if (!written) return fail(file_write_error_text(written.error()));
  return ok();
}

}  // namespace orvane
