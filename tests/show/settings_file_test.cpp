/*
 * Tests loading the settings file through load_settings_from, which takes an optional given path,
 * the default file and an earlier settings file, and saving through save_settings. A file that
 * cannot be parsed is copied to a .bad sibling before anything may replace it; if that copy fails,
 * saves are refused until it succeeds. Entries that are no regular file, or are too large, are
 * neither read, copied nor replaced. When the default file is used, an earlier settings file is
 * imported in memory. Saves go through a temporary sibling.
 */
#include <gtest/gtest.h>

#include "platform/utf8_path.h"
#include "show/data_folder.h"
#include "support/hostile_files.h"
#include "support/linux_only.h"
#include "support/temp_dir.h"
#include "support/this_system.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Holds bytes that are not valid UTF-8, so reading fails with the UTF-8 stream error rather than a
// JSON one.
const std::string kBadUtf8 = "{\"device\": \"\xff\xfe\"}";

// Appends the suffix to the whole name, so settings-v2.json becomes settings-v2.json.bad, unlike
// an extension swap.
fs::path with_suffix(fs::path p, const char* suffix) { return p += suffix; }

// Ends each cue time with a semicolon, so one string comparison checks both content and order.
std::string cue_times(const Settings& s) {
  std::string out;
  for (const Cue& c : s.cues) out += c.time + ";";
  return out;
}

class SettingsFile : public ::testing::Test {
 protected:
  TempDir tmp;
  fs::path default_file = tmp / "ORVANE/settings-v2.json";
  fs::path earlier_file = tmp / "Tessmar/settings.json";

  // The three fields are the given path, the default file and the earlier file; with no given path
  // the default file is read and the earlier file may be imported.
  LoadedSettings load_default() { return load_settings_from({std::nullopt, default_file, earlier_file}); }
  LoadedSettings load_given(const fs::path& p) { return load_settings_from({p, default_file, earlier_file}); }
};

TEST_F(SettingsFile, GivenFileCases) {
  // Missing: defaults, no message, nothing created; no import either.
  write_file(earlier_file, R"({"host": "10.9.9.9"})");
  auto missing = load_given(tmp / "none.json");
  EXPECT_FALSE(missing.message);
  EXPECT_EQ(missing.settings.host, "127.0.0.1");
  EXPECT_FALSE(fs::exists(tmp / "none.json.bad"));

  // Valid: the record, cues in file order.
  write_file(tmp / "ok.json", R"({"cues": [{"time": "00:00:10:00"}, {"time": "00:00:05:00"}], "lang": "ja"})");
  auto good = load_given(tmp / "ok.json");
  EXPECT_FALSE(good.message);
  EXPECT_EQ(good.settings.lang, "ja");
  // Unlike the import of earlier settings, a read keeps cues in file order, ten seconds before
  // five.
  EXPECT_EQ(cue_times(good.settings), "00:00:10:00;00:00:05:00;");
}

TEST_F(SettingsFile, UnusableGivenFileIsCopiedBeforeAnythingReplacesIt) {
  // Column 14 is the last digit of 70000 in that text, so the position points at the end of the
  // bad number.
  const struct {
    const char* name;
    std::string content;
    const char* error;
  } cases[] = {
      {"show.json", "{\"port\": 70000}", "invalid value: integer `70000`, expected u16 at line 1 column 14"},
      {"latin1.cfg", kBadUtf8, "stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    const fs::path p = tmp / c.name;
    write_file(p, c.content);
    auto loaded = load_given(p);
    EXPECT_EQ(loaded.settings.port, 7000) << c.name;
    EXPECT_EQ(loaded.message,
              "設定檔讀不懂，改用預設值，原檔已備份成 " + p.string() + ".bad：" + std::string(c.error))
        << c.name;
    EXPECT_EQ(read_file(with_suffix(p, ".bad")), c.content) << c.name;
    EXPECT_EQ(read_file(p), c.content) << c.name;  // the file itself stays until the next save
    // The save can go ahead because the .bad copy already exists, and it leaves that copy
    // untouched.
    ASSERT_TRUE(save_settings(loaded.settings, p).ok());
    EXPECT_EQ(read_file(p).substr(0, 1), "{");
    EXPECT_EQ(read_file(with_suffix(p, ".bad")), c.content);
  }
  // The checks look for latin1.json.tmp, the name with its last extension replaced, which must not
  // remain after a save.
  EXPECT_FALSE(fs::exists(tmp / "latin1.json.tmp"));
}

TEST_F(SettingsFile, FailedCopyKeepsTheFileUntilACopyIsMade) {
  for (const bool given : {true, false}) {
    const fs::path p = given ? tmp / "given.json" : default_file;
    const fs::path bad = with_suffix(p, ".bad");
    write_file(p, "{\"cues\": [");
    // A folder already at the .bad path makes the copy fail.
    write_file(bad / "blocker", "");  // a folder where the copy should go
    auto loaded = given ? load_given(p) : load_default();
    ASSERT_TRUE(loaded.message);
    EXPECT_NE(loaded.message->find("不會覆寫它"), std::string::npos) << *loaded.message;
    // Column 10 is the open bracket, the last character of the truncated text.
    EXPECT_NE(loaded.message->find("EOF while parsing a list at line 1 column 10"), std::string::npos)
        << *loaded.message;

    // With no copy made, the save is refused and the unreadable file stays as it was.
    auto refused = save_settings(loaded.settings, p);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "設定檔讀不懂又無法備份，所以沒有覆寫它");
    EXPECT_EQ(read_file(p), "{\"cues\": [");

    // Once the copy can be made, the next save makes it and goes ahead.
    fs::remove_all(bad);
    // With the folder gone, the save makes the copy first and only then replaces the file.
    ASSERT_TRUE(save_settings(loaded.settings, p).ok());
    EXPECT_EQ(read_file(bad), "{\"cues\": [");
    EXPECT_TRUE(settings_from_json(read_file(p)).ok());
  }
}

// A settings file that is no file (a FIFO, a folder, a device) or is far too
// large: not waited on, not read, not copied (a copy of gigabytes could fill
// the disk) and not saved over while it is there; the defaults are used, and
// for the default file the earlier settings are still imported.
TEST_F(SettingsFile, WhatIsNoSettingsFileIsNeitherReadNorCopiedNorReplaced) {
  write_file(earlier_file, R"({"host": "10.9.9.9"})");
  // 5ull << 30 bytes is 5120 MB, above the 16 MB limit that the expected message names.
  const std::vector<test::HostileFile> files = test::make_hostile_files(tmp.path(), "settings.json", 5ull << 30);
  for (const test::HostileFile& f : files) {
    for (const bool given : {true, false}) {
      SCOPED_TRACE(std::string(f.what) + (given ? " given" : " as the default file"));
      std::optional<LoadedSettings> loaded;
      // A FIFO with no writer would block a plain open for reading, so the load must return within
      // ten seconds.
      ASSERT_TRUE(test::returns_within(
          [&] { loaded.emplace(load_settings_from({given ? std::optional(f.path) : std::nullopt,
                                                   given ? default_file : f.path, earlier_file})); },
          files, std::chrono::seconds(10)))
          << "the read waited";
      const char* reason = f.kind == test::HostileKind::Folder ? "Is a directory"
                           : f.kind == test::HostileKind::Huge ? "檔案太大（5120 MB），超過 16 MB 的檔案不讀"
                                                               : "不是一般檔案";
      const std::string message = "設定檔讀不到，改用預設值，也不會覆寫它：" + std::string(reason);
      // For the default file the earlier settings are imported anyway, with 0 cues because the
      // earlier file has none, and its host replaces the default.
      EXPECT_EQ(loaded->message, given ? message : message + "\n已從舊版（Electron）接過設定與 0 個 cue");
      EXPECT_EQ(loaded->settings.host, given ? "127.0.0.1" : "10.9.9.9");
      EXPECT_FALSE(fs::exists(with_suffix(f.path, ".bad")));
      if (f.kind == test::HostileKind::Device) continue;  // the system's own: never saved to
      std::optional<Status<std::string>> saved;
      ASSERT_TRUE(test::returns_within([&] { saved.emplace(save_settings(loaded->settings, f.path)); }, files,
                                       std::chrono::seconds(10)));
      // Saving over such an entry fails and still makes no .bad copy.
      EXPECT_FALSE(saved->ok());
      EXPECT_FALSE(fs::exists(with_suffix(f.path, ".bad")));
    }
  }
  // What is there stays as it was.
  for (const test::HostileFile& f : files) {
    std::error_code ec;
    const fs::file_status st = fs::status(f.path, ec);
    switch (f.kind) {
      case test::HostileKind::Fifo:
        EXPECT_EQ(st.type(), fs::file_type::fifo);
        break;
      case test::HostileKind::Folder:
        EXPECT_TRUE(fs::is_directory(st));
        break;
      case test::HostileKind::Huge:
        EXPECT_EQ(fs::file_size(f.path), 5ull << 30);
        break;
      case test::HostileKind::Device:
        break;
    }
  }
}

TEST_F(SettingsFile, DefaultFileCases) {
  struct Case {
    std::string content;
    std::optional<std::string> message;
    bool bad_copy;
  };
  // The positions show how each case fails: empty text ends at column 0, a UTF-8 byte order mark
  // is not skipped and fails at column 1, 256 is past the u8 range at column 23, and a bare 25 for
  // fps fails at column 9 where a string or map was expected.
  const Case cases[] = {
      {"", "設定檔讀不懂，已備份成 settings-v2.json.bad：EOF while parsing a value at line 1 column 0", true},
      {"\xEF\xBB\xBF{}", "設定檔讀不懂，已備份成 settings-v2.json.bad：expected value at line 1 column 1", true},
      {R"({"cues": [{"color": 256}]})",
       "設定檔讀不懂，已備份成 settings-v2.json.bad：invalid value: integer `256`, expected u8 at line 1 column 23", true},
      {R"({"fps": 25})", "設定檔讀不懂，已備份成 settings-v2.json.bad：expected value at line 1 column 9", true},
      {R"({"showLog": false})", std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Clears the copy from the previous case so its presence is judged per case.
    fs::remove(default_file.string() + ".bad");
    write_file(default_file, c.content);
    auto loaded = load_default();
    EXPECT_EQ(loaded.message, c.message) << c.content;
    EXPECT_EQ(fs::exists(default_file.string() + ".bad"), c.bad_copy) << c.content;
    if (c.bad_copy) {
      EXPECT_EQ(read_file(default_file.string() + ".bad"), c.content);
    }
    // Loading never rewrites the default file, whatever it held.
    EXPECT_EQ(read_file(default_file), c.content);
  }
}

TEST_F(SettingsFile, ImportOfTheEarlierSettings) {
  write_file(earlier_file,
             R"({"device": "Old card", "host": "10.0.0.9", "savedHash": 5, "project": "/p.orvs", "cues": [
               {"id": "a", "time": "00:00:10:00"}, {"id": "b", "time": "nope"}, {"id": "c", "time": "00:00:05:00"}]})");
  // With no default file the earlier one is imported: the device is dropped, host, hash and
  // project are kept, and cues are sorted by time with the unreadable time last.
  auto loaded = load_default();  // no settings-v2.json
  // The count of 3 includes the cue whose time does not parse.
  EXPECT_EQ(loaded.message, "已從舊版（Electron）接過設定與 3 個 cue");
  EXPECT_EQ(loaded.settings.device, "");
  EXPECT_EQ(loaded.settings.host, "10.0.0.9");
  EXPECT_EQ(loaded.settings.savedHash, 5u);
  EXPECT_EQ(loaded.settings.project, fs::path("/p.orvs"));
  EXPECT_EQ(cue_times(loaded.settings), "00:00:05:00;00:00:10:00;nope;");
  EXPECT_EQ(loaded.settings.cues[0].id, "c");
  EXPECT_FALSE(fs::exists(default_file));  // the import writes nothing

  write_file(earlier_file, "{}");
  EXPECT_EQ(load_default().message, "已從舊版（Electron）接過設定與 0 個 cue");
  // An earlier file that does not parse gives no message and plain defaults.
  for (const std::string& bad : {std::string("{"), kBadUtf8}) {
    write_file(earlier_file, bad);
    auto none = load_default();
    EXPECT_FALSE(none.message);
    EXPECT_EQ(none.settings.host, "127.0.0.1");
  }
}

// A bad default file and an import can both happen in one load; their messages are joined by a
// newline.
TEST_F(SettingsFile, DefaultFileNotUtf8IsCopiedAndTheImportStillRuns) {
  write_file(default_file, kBadUtf8);
  write_file(earlier_file, R"({"cues": [{}]})");
  auto loaded = load_default();
  EXPECT_EQ(loaded.message,
            "設定檔讀不懂，已備份成 settings-v2.json.bad：stream did not contain valid UTF-8\n"
            "已從舊版（Electron）接過設定與 1 個 cue");
  EXPECT_EQ(loaded.settings.cues.size(), 1u);
  EXPECT_EQ(read_file(default_file.string() + ".bad"), kBadUtf8);
}

// A record that cannot be written (a path with no text form) touches no file.
TEST_F(SettingsFile, ARecordThatCannotBeWrittenTouchesNoFile) {
  Settings s = default_settings();
  const fs::path p = tmp / "my.settings";
  ASSERT_TRUE(save_settings(s, p).ok());
  const std::string text = read_file(p);
  s.project = test::name_without_text("/x", "");
  auto failed = save_settings(s, p);
  ASSERT_FALSE(failed.ok());
  // The earlier content stays, so the text is built before the file is touched.
  EXPECT_EQ(failed.error(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(read_file(p), text);
}

TEST_F(SettingsFile, SaveWritesWholeFileThroughATemporarySibling) {
  Settings s = default_settings();
  s.cues.push_back(new_cue());
  // Neither parent folder exists yet; the save creates them.
  const fs::path p = tmp / "new/deeper/my.settings";
  ASSERT_TRUE(save_settings(s, p).ok());
  const std::string text = read_file(p);
  // The file ends at the closing brace, with no trailing newline.
  EXPECT_EQ(text.back(), '}');
  EXPECT_FALSE(fs::exists(tmp / "new/deeper/my.json.tmp"));
  auto back = settings_from_json(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->cues[0].id, s.cues[0].id);

  // A parent that is a file: the system's error, nothing written.
  write_file(tmp / "plain", "x");
  EXPECT_FALSE(save_settings(default_settings(), tmp / "plain/s.json").ok());
}

}  // namespace
}  // namespace orvane
