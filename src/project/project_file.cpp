/*
 * Turns a Show into project-file JSON and back, and hashes it. serialize_project writes the format
 * tag and version 1, then the show's keys through write_show_fields, the same template that
 * hash_show_fields runs over a Show or a Settings with compact output and FNV-1a, so both hash
 * alike for equal values. load_project reads a size-capped file and checks its UTF-8, then
 * parse_project checks the JSON shape and format tag. read_file_format then reads the version and
 * the five show keys, and the cues are sorted by time.
 */
#include "project/project_file.h"

#include "i18n/messages.h"
#include "i18n/system_texts.h"
#include "i18n/tr.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "show/data_folder.h"
#include "show/file_limit.h"
#include "util/utf8.h"

namespace orvane {

namespace {

// The value the "format" key must hold exactly for parse_project to accept the file.
constexpr std::string_view kFormat = "tessmar-project";

// The show's keys, from a Show or from the Settings holding the same fields.
template <class Fields>
void write_show_fields(json::Writer& w, const Fields& show) {
  // Both the file and the hash come from this, so the hashed text has the same show keys, in the
  // same order, only without format, version and pretty layout.
  w.key("fps");
  write_fps_mode(w, show.fps);
  w.key("host");
  w.string(show.host);
  w.key("port");
  w.u64(show.port);
  w.key("opts");
  write_json(w, show.opts);
  w.key("cues");
  write_json(w, show.cues);
}

template <class Fields>
std::uint64_t hash_show_fields(const Fields& show) {
  // Compact output, so the file's layout never enters the hash.
  json::Writer w(false);
  w.begin_object();
  write_show_fields(w, show);
  w.end_object();
  return fnv1a64(w.str());
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

// Reads the file-format record and its show from an object whose `format`
// has been checked. Keys come in sorted order; `version` is read when met, the
// show's keys afterwards, then the first missing key is reported.
Result<Show, std::string> read_file_format(const json::Value::Object& object) {
  // Two passes: the version is read first and the other keys set aside. Its value is only checked
  // to fit a u32.
  bool have_version = false;
  // Pointers into `object`, which outlives both passes.
  std::vector<std::pair<std::string_view, const json::Value*>> set_aside;
  for (const auto& [key, value] : object) {
    if (key == "format") continue;
    if (key == "version") {
      auto v = json::read_from_value<std::uint32_t>(value, [](json::Reader& r) { return r.read_u32(); });
      if (!v.ok()) return fail(v.error().text());
      have_version = true;
    } else {
      // Keys other than the five show keys also land here and are then ignored.
      set_aside.emplace_back(key, &value);
    }
  }
  if (!have_version) return fail(missing_field("version"));

  Show show;
  bool have_fps = false, have_host = false, have_port = false, have_opts = false, have_cues = false;
  for (const auto& [key, value] : set_aside) {
    // Starts as success, so a key matching none of the branches passes unread.
    Result<Unit, json::Error> r = Unit{};
    if (key == "cues") {
      r = json::run_value_reader(*value, [&](json::Reader& rd) { show.cues = read_cue_list(rd); });
      have_cues = true;
    } else if (key == "fps") {
      r = json::run_value_reader(*value, [&](json::Reader& rd) { show.fps = read_fps_mode(rd); });
      have_fps = true;
    } else if (key == "host") {
      r = json::run_value_reader(*value, [&](json::Reader& rd) { show.host = rd.read_string(); });
      have_host = true;
    } else if (key == "opts") {
      r = json::run_value_reader(*value, [&](json::Reader& rd) { show.opts = read_options(rd); });
      have_opts = true;
    } else if (key == "port") {
      r = json::run_value_reader(*value, [&](json::Reader& rd) { show.port = rd.read_u16(); });
      have_port = true;
    }
    // The first field whose reader fails ends the read, in the object's key order.
    if (!r.ok()) return fail(r.error().text());
  }
  // Checked in this fixed order, so a file lacking both fps and cues is reported as missing fps.
  if (!have_fps) return fail(missing_field("fps"));
  if (!have_host) return fail(missing_field("host"));
  if (!have_port) return fail(missing_field("port"));
  if (!have_opts) return fail(missing_field("opts"));
  if (!have_cues) return fail(missing_field("cues"));
  return show;
}

}  // namespace

std::string serialize_project(const Show& show) {
  json::Writer w(true);
  w.begin_object();
  w.key("format");
  w.string(kFormat);
  w.key("version");
  w.u64(1);
  write_show_fields(w, show);
  w.end_object();
  return w.take();
}

Status<std::string> save_project(const std::filesystem::path& path, const Show& show) {
  // The temporary sibling gets the extension "orvs.tmp", which is_project_file does not take for a
  // backup.
  auto r = replace_file_durably(path, serialize_project(show), "orvs.tmp");
  if (!r.ok()) return fail(tr_format_cannot_write_file(utf8_of(path), file_write_error_text(r.error())));
  return ok();
}

Result<Show> load_project(const std::filesystem::path& path) {
  // Files above kMaxShowFileBytes fail here before any parsing.
  auto bytes = read_regular_file(path, kMaxShowFileBytes);
  if (!bytes.ok()) return fail(tr_format_cannot_read_file(utf8_of(path), regular_file_error_text(bytes.error())));
  if (!is_valid_utf8(*bytes)) {
    return fail(tr_format_cannot_read_file(utf8_of(path), "stream did not contain valid UTF-8"));
  }
  return parse_project(*bytes);
}

Result<Show> parse_project(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed.ok()) return fail(tr_format_not_json(parsed.error().text()));
  const json::Value& top = *parsed;
  // A top-level array is a cue list export and gets its own message pointing to Import.
  if (top.is_array()) {
    return fail(std::string(tr("這是 cue 表匯出檔，請用 Cue 表的「匯入」",
                               "This is a cue list export; use Import in the cue list")));
  }
  const json::Value* format = top.find("format");
  // Anything but an object whose "format" is exactly kFormat is rejected as not a project.
  if (!top.is_object() || format == nullptr || !format->is_string() || format->as_string() != kFormat) {
    return fail(std::string(tr("不是 Orvane 的專案檔", "Not a Orvane project file")));
  }
  auto show = read_file_format(top.as_object());
  // The field error is wrapped in a translated message about an unreadable project file.
  if (!show.ok()) return fail(tr_format_unreadable_project_file(show.error()));
  sort_cues(show->cues);
  return std::move(*show);
}

std::uint64_t fnv1a64(std::string_view bytes) {
  // The standard FNV-1a 64 offset basis; each byte, taken unsigned so the result does not depend
  // on char signedness, is XORed in and then multiplied by the FNV prime modulo 2^64.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::uint64_t show_hash(const Show& show) { return hash_show_fields(show); }

std::uint64_t show_hash(const Settings& settings) { return hash_show_fields(settings); }

Show show_from_settings(const Settings& settings) {
  // Copies the five fields in Show's declaration order.
  return Show{settings.fps, settings.host, settings.port, settings.opts, settings.cues};
}

void apply_show(Show&& show, Settings& settings) {
  settings.fps = show.fps;
  // fps and port are copied; host, opts and cues are moved, leaving those of `show` moved-from.
  settings.host = std::move(show.host);
  settings.port = show.port;
  settings.opts = std::move(show.opts);
  settings.cues = std::move(show.cues);
}

}  // namespace orvane
