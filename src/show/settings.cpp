/*
 * Converts the per-computer Settings record to and from its JSON text. Writing first turns every
 * path into UTF-8 text, so a path with no such text fails the call before anything is emitted. The
 * keys are then written in the struct's field order, with options and cues handed to their own
 * writers. Reading starts from default_settings(), skips unknown keys, marks each recognised key
 * in a SeenFields record, and turns path strings back into paths through read_path.
 */
#include "show/settings.h"

#include <optional>
#include <vector>

#include "json/writer.h"
#include "platform/utf8_path.h"

namespace orvane {

namespace {

// The whole value is read first, so a wrong type can be reported with a description of what was
// actually found there.
std::filesystem::path read_path(json::Reader& r) {
  json::Value v = r.read_value();
  if (!v.is_string()) r.fail("invalid type: " + json::describe(v) + ", expected path string");
  return path_from_utf8(v.as_string());
}

}  // namespace

Settings default_settings() { return Settings{}; }

Result<std::string> settings_to_json(const Settings& s) {
  // The paths as the texts that name them exactly; one that no text names
  // fails the whole write.
  std::optional<std::string> project;
  // Both conversions run before the writer starts, so the first failure returns its error and
  // produces no text at all.
  if (s.project) {
    auto text = checked_utf8_of(*s.project);
    if (!text) return fail(std::move(text).error());
    project = std::move(*text);
  }
  std::vector<std::string> recent;
  recent.reserve(s.recent.size());
  for (const auto& p : s.recent) {
    auto text = checked_utf8_of(p);
    if (!text) return fail(std::move(text).error());
    recent.push_back(std::move(*text));
  }
  // true asks for the pretty form that the settings file uses.
  json::Writer w(true);
  w.begin_object();
  w.key("device");
  w.string(s.device);
  w.key("channel");
  w.u64(s.channel);
  w.key("fps");
  write_fps_mode(w, s.fps);
  w.key("host");
  w.string(s.host);
  w.key("port");
  w.u64(s.port);
  w.key("opts");
  write_json(w, s.opts);
  w.key("cues");
  write_json(w, s.cues);
  w.key("ltc2");
  w.boolean(s.ltc2);
  w.key("device2");
  w.string(s.device2);
  w.key("channel2");
  w.u64(s.channel2);
  w.key("project");
  if (project) {
    w.string(*project);
  } else {
    w.null();
  }
  // None is written as null, not 0, so reading the file back leaves savedHash empty rather than
  // holding a hash of zero.
  w.key("savedHash");
  if (s.savedHash) {
    w.u64(*s.savedHash);
  } else {
    w.null();
  }
  w.key("recent");
  w.begin_array();
  // The converted texts keep the order of `recent`, newest first.
  for (const std::string& p : recent) w.string(p);
  w.end_array();
  w.key("locked");
  w.boolean(s.locked);
  w.key("onTop");
  w.boolean(s.onTop);
  w.key("lang");
  w.string(s.lang);
  w.key("showInput");
  w.boolean(s.showInput);
  w.key("showCueTools");
  w.boolean(s.showCueTools);
  w.key("showLog");
  w.boolean(s.showLog);
  w.key("autoUpdate");
  w.boolean(s.autoUpdate);
  w.end_object();
  return w.take();
}

Settings read_settings(json::Reader& r) {
  // Defaults come first, so a file written without some key still loads: a file with no
  // "autoUpdate" keeps it true.
  Settings s = default_settings();
  json::SeenFields seen;
  enum : unsigned { kDevice, kChannel, kFps, kHost, kPort, kOpts, kCues, kLtc2, kDevice2, kChannel2, kProject,
                    kSavedHash, kRecent, kLocked, kOnTop, kLang, kShowInput, kShowCueTools, kShowLog, kAutoUpdate };
  r.read_object("struct Settings", [&](std::string_view key) {
    if (key == "device") {
      seen.mark(r, kDevice, key);
      s.device = r.read_string();
    } else if (key == "channel") {
      seen.mark(r, kChannel, key);
      s.channel = r.read_u64();
    } else if (key == "fps") {
      seen.mark(r, kFps, key);
      s.fps = read_fps_mode(r);
    } else if (key == "host") {
      seen.mark(r, kHost, key);
      s.host = r.read_string();
    } else if (key == "port") {
      seen.mark(r, kPort, key);
      s.port = r.read_u16();
    } else if (key == "opts") {
      seen.mark(r, kOpts, key);
      s.opts = read_options(r);
    } else if (key == "cues") {
      seen.mark(r, kCues, key);
      s.cues = read_cue_list(r);
    } else if (key == "ltc2") {
      seen.mark(r, kLtc2, key);
      s.ltc2 = r.read_bool();
    } else if (key == "device2") {
      seen.mark(r, kDevice2, key);
      s.device2 = r.read_string();
    } else if (key == "channel2") {
      seen.mark(r, kChannel2, key);
      s.channel2 = r.read_u64();
    } else if (key == "project") {
      seen.mark(r, kProject, key);
      // Null clears the project; any other value must be a path string.
      if (r.read_null()) {
        s.project.reset();
      } else {
        s.project = read_path(r);
      }
    } else if (key == "savedHash") {
      seen.mark(r, kSavedHash, key);
      if (r.read_null()) {
        s.savedHash.reset();
      } else {
        s.savedHash = r.read_u64();
      }
    } else if (key == "recent") {
      seen.mark(r, kRecent, key);
      // The array replaces the default list instead of adding to it.
      s.recent.clear();
      r.read_array("a sequence", [&] { s.recent.push_back(read_path(r)); });
    } else if (key == "locked") {
      seen.mark(r, kLocked, key);
      s.locked = r.read_bool();
    } else if (key == "onTop") {
      seen.mark(r, kOnTop, key);
      s.onTop = r.read_bool();
    } else if (key == "lang") {
      seen.mark(r, kLang, key);
      s.lang = r.read_string();
    } else if (key == "showInput") {
      seen.mark(r, kShowInput, key);
      s.showInput = r.read_bool();
    } else if (key == "showCueTools") {
      seen.mark(r, kShowCueTools, key);
      s.showCueTools = r.read_bool();
    } else if (key == "showLog") {
      seen.mark(r, kShowLog, key);
      s.showLog = r.read_bool();
    } else if (key == "autoUpdate") {
      seen.mark(r, kAutoUpdate, key);
      s.autoUpdate = r.read_bool();
    } else {
      // Unknown keys are skipped, so a file with extra keys still loads.
      r.skip();
    }
  });
  return s;
}

// read_settings does the work; the result carries a json::Error so the caller learns where the
// text failed.
Result<Settings, json::Error> settings_from_json(std::string_view text) {
  return json::read_from_text<Settings>(text, read_settings);
}

}  // namespace orvane
