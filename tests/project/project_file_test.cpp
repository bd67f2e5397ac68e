/*
 * Tests the project file format from end to end. It checks serialize_project against a stored
 * fixture, parse_project round trips and their error messages in check order, show_hash as FNV-1a
 * over the compact show, and save_project and load_project on disk, including failed writes and
 * paths that are not plain files. fixture_show builds the exact show the fixture text encodes, so
 * any change to key order or escaping in the writer appears as a text mismatch. The settings tests
 * check that apply_show and show_from_settings move only the show fields and that a Settings
 * hashes like the show it carries.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/utf8_path.h"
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

// Finds fixtures under ORVANE_SOURCE_DIR, so the result does not depend on the working directory
// the test runs in.
std::string fixture(const char* name) {
  return read_file(fs::path(ORVANE_SOURCE_DIR) / "tests/project/fixtures" / name);
}

// The show of fixtures/show.orvs.
Show fixture_show() {
  Show s;
  s.fps = FpsMode::Fps30;
  s.host = "192.168.1.20";
  s.port = 7000;
  s.opts.armed = false;
  s.opts.onRecoverOsc = "/x";
  s.opts.recoverAction = RecoverAction::Refire;
  // A negative lookaheadFrames is stored as given; the fixture comparison pins how it is written.
  s.opts.lookaheadFrames = -3;
  Cue c;
  c.id = "100-1";
  c.num = "1";
  c.color = 2;
  c.time = "00:00:05:00";
  c.action = Action::Clip;
  c.deck = 2;
  c.deckName = "Intro";
  c.layer = 3;
  c.hold = true;
  c.column = 4;
  // The label mixes a quote, a newline, a slash and non-ASCII text, so the fixture fixes how the
  // writer escapes each of them.
  c.label = "Say \"hi\"\n/台北";
  c.ends = {LayerEnd{3, "00:01:00:00"}};
  c.fadeIn = 0.1f;
  c.fadeOut = 2.0f;
  c.ltc = 2;
  s.cues = {c};
  return s;
}

// Sets only id and time, the two fields that the ordering checks look at.
Cue cue_at(const char* id, const char* time) {
  Cue c;
  c.id = id;
  c.time = time;
  return c;
}

// Appends each id followed by ';'. For example, cues a and b give "a;b;", so an order check is a
// single string compare.
std::string ids(const Show& s) {
  std::string out;
  for (const Cue& c : s.cues) out += c.id + ";";
  return out;
}

// Byte-for-byte compare: any change to key order, indentation or escaping in serialize_project
// breaks this.
TEST(ProjectFile, WrittenTextMatchesTheFixture) {
  EXPECT_EQ(serialize_project(fixture_show()), fixture("show.orvs"));
}

TEST(ProjectFile, RoundTripKeepsTheHashAndSortsCues) {
  Show s = fixture_show();
  // Cues c and d share a time and b's time does not parse. Reading back gives "c;d;a;b;", so the
  // sort is by time, keeps equal times in input order, and puts unparsable times last.
  s.cues = {cue_at("a", "00:00:10:00"), cue_at("b", "bad"), cue_at("c", "00:00:05:00"), cue_at("d", "00:00:05:00")};
  s.opts.extraTargets = {Target{false, "10.0.0.3", 7002, "side"}};
  auto back = parse_project(serialize_project(s));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(ids(*back), "c;d;a;b;");
  EXPECT_EQ(back->opts, s.opts);

  // The reparsed show must equal the sorted original, so hashing and serializing the sorted copy
  // must give identical results.
  Show sorted = s;
  sort_cues(sorted.cues);
  EXPECT_EQ(show_hash(*back), show_hash(sorted));
  EXPECT_EQ(serialize_project(*back), serialize_project(sorted));
}

TEST(ProjectFile, HashIsFnv1aOfTheCompactShow) {
  // Known FNV-1a 64-bit results pin the hash function itself before it is applied to a show.
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ULL);

  // nlohmann-json, keeping key order, gives the compact text independently.
  auto doc = nlohmann::ordered_json::parse(fixture("show.orvs"));
  // Removing format and version leaves exactly the text that show_hash covers, so neither key
  // affects the hash.
  doc.erase("format");
  doc.erase("version");
  EXPECT_EQ(show_hash(fixture_show()), fnv1a64(doc.dump()));
  // The compact text starts with fps, host and port, in the order the fixture file keeps them.
  EXPECT_EQ(doc.dump().substr(0, 45), R"({"fps":"30","host":"192.168.1.20","port":7000)");
}

TEST(ProjectFile, EveryChangeChangesTheHash) {
  const Show base = fixture_show();
  const std::uint64_t h = show_hash(base);
  // A freshly built fixture_show hashes the same, so the hash depends only on content.
  EXPECT_EQ(show_hash(fixture_show()), h);
  // Each edit changes one thing at a different depth, from top-level fps down to a layer inside a
  // cue's ends, and each must move the hash.
  std::vector<std::function<void(Show&)>> edits = {
      [](Show& s) { s.fps = FpsMode::Auto; },
      [](Show& s) { s.host = "192.168.1.21"; },
      [](Show& s) { s.port = 7001; },
      [](Show& s) { s.opts.lossAction = LossAction::Nothing; },
      [](Show& s) { s.opts.extraTargets.push_back(Target{}); },
      [](Show& s) { s.cues[0].fadeIn = 0.2f; },
      [](Show& s) { s.cues[0].ends[0].layer = 4; },
      [](Show& s) { s.cues[0].label += " "; },
      [](Show& s) { s.cues.push_back(cue_at("x", "00:00:05:00")); },
  };
  for (std::size_t i = 0; i < edits.size(); ++i) {
    // Every edit starts from a fresh copy of base, so edits never pile up.
    Show s = base;
    edits[i](s);
    EXPECT_NE(show_hash(s), h) << "edit " << i;
  }
  // Two cues at one time in the other order: a different show.
  Show a = base, b = base;
  a.cues = {cue_at("1", "00:00:01:00"), cue_at("2", "00:00:01:00")};
  b.cues = {cue_at("2", "00:00:01:00"), cue_at("1", "00:00:01:00")};
  // Equal times with swapped order give different hashes, so the order of the list as held is
  // hashed.
  EXPECT_NE(show_hash(a), show_hash(b));
  // The round trip keeps 2 before 1 because the sort is stable for equal times.
  EXPECT_EQ(ids(*parse_project(serialize_project(b))), "2;1;");
}

TEST(ProjectFile, ParseFailuresInCheckOrder) {
  // show_keys holds every required show field, so each case can break exactly one thing.
  const std::string show_keys = R"("fps": "auto", "host": "h", "port": 1, "opts": {}, "cues": [])";
  auto project = [&](const std::string& extra) {
    // project() puts extra between format and the show keys, for example a version entry.
    return "{\"format\": \"tessmar-project\", " + extra + show_keys + "}";
  };
  // Cases follow parse_project's check order. JSON syntax comes first; a leading BOM, a NUL byte
  // and an out-of-range number all fail here. Then an array is taken as a cue-list export. Then
  // anything without exactly the lowercase format string is refused. After that come typed fields.
  // Finally, an array nested 200 deep fails as JSON even though the earlier keys are valid.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "不是 JSON：EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF{}", "不是 JSON：expected value at line 1 column 1"},
      {"{\"format\": \"tessmar-project\"", "不是 JSON：EOF while parsing an object at line 1 column 28"},
      {std::string("\x00\x01garbage", 9), "不是 JSON：expected value at line 1 column 1"},
      {"{\"format\": \"tessmar-project\", \"version\": 1e999}", "不是 JSON：number out of range at line 1 column 46"},
      {"[]", "這是 cue 表匯出檔，請用 Cue 表的「匯入」"},
      {"[{\"time\": \"00:00:01:00\"}]", "這是 cue 表匯出檔，請用 Cue 表的「匯入」"},
      {"5", "不是 Orvane 的專案檔"},
      {"null", "不是 Orvane 的專案檔"},
      {"\"tessmar-project\"", "不是 Orvane 的專案檔"},
      {"{}", "不是 Orvane 的專案檔"},
      {"{\"format\": 1, \"version\": 1}", "不是 Orvane 的專案檔"},
      {"{\"format\": \"Tessmar-Project\", \"version\": 1}", "不是 Orvane 的專案檔"},
      {"{\"format\": \"tessmar-project\", " + show_keys + "}", "專案檔讀不懂：missing field `version`"},
      {project("\"version\": \"1\", "), "專案檔讀不懂：invalid type: string \"1\", expected u32"},
      {project("\"version\": -1, "), "專案檔讀不懂：invalid value: integer `-1`, expected u32"},
      {"{\"format\": \"tessmar-project\", \"version\": 1, \"host\": \"h\", \"port\": 1, \"opts\": {}}",
       "專案檔讀不懂：missing field `fps`"},
      {"{\"format\": \"tessmar-project\", \"version\": 1, \"fps\": \"auto\", \"host\": \"h\", \"port\": 1, "
       "\"opts\": {}}",
       "專案檔讀不懂：missing field `cues`"},
      {"{\"format\": \"tessmar-project\", \"version\": 1, \"fps\": \"auto\", \"host\": \"h\", \"port\": 70000, "
       "\"opts\": {}, \"cues\": []}",
       "專案檔讀不懂：invalid value: integer `70000`, expected u16"},
      {"{\"format\": \"tessmar-project\", \"version\": 1, \"fps\": 25, \"host\": \"h\", \"port\": 1, \"opts\": {}, "
       "\"cues\": []}",
       "專案檔讀不懂：invalid type: integer `25`, expected string or map"},
      {"{\"format\": \"tessmar-project\", \"version\": 1, \"fps\": \"auto\", \"host\": \"h\", \"port\": 1, "
       "\"opts\": null, \"cues\": []}",
       "專案檔讀不懂：invalid type: null, expected struct Options"},
      // Keys are met in sorted order: the bad cue comes before the bad port.
      {"{\"format\": \"tessmar-project\", \"version\": 1, \"fps\": \"auto\", \"host\": \"h\", \"port\": -5, "
       "\"opts\": {}, \"cues\": [{\"color\": 256}]}",
       "專案檔讀不懂：invalid value: integer `256`, expected u8"},
      {"{\"format\": \"tessmar-project\", \"version\": 1, \"fps\": \"auto\", \"host\": \"h\", \"port\": 1, "
       "\"opts\": {}, \"cues\": [{\"action\": {\"clip\": 1}}]}",
       "專案檔讀不懂：invalid type: integer `1`, expected unit"},
      {"{\"format\": \"tessmar-project\", \"version\": 1, \"fps\": \"auto\", \"host\": \"h\", \"port\": 1, "
       "\"opts\": {}, \"cues\": " + std::string(200, '[') + std::string(200, ']') + "}",
       "不是 JSON：recursion limit exceeded at line 1 column 230"},
  };
  // Each case must fail with exactly its message, not merely fail.
  for (const auto& c : cases) {
    auto r = parse_project(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

TEST(ProjectFile, LenientReading) {
  // A later duplicate wins, unknown keys anywhere are ignored, any version opens.
  auto r = parse_project(R"({"format": "tessmar-project", "version": 7, "fps": "25", "host": "h",
    "port": 1, "port": 2, "opts": {"what": 1}, "cues": [{"extra": [1, 2], "time": "00:00:01:00"}], "zzz": null})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->port, 2);
  // fps given as the string "25" reads as Fps25.
  EXPECT_EQ(r->fps, FpsMode::Fps25);
  // An opts object holding only an unknown key reads as the default options.
  EXPECT_EQ(r->opts, default_options());
  ASSERT_EQ(r->cues.size(), 1u);
  // A cue without an id is given a fresh one while being read.
  EXPECT_FALSE(r->cues[0].id.empty());
  // Unknown top-level keys are dropped and not written back.
  EXPECT_EQ(serialize_project(*r).find("zzz"), std::string::npos);
}

TEST(ProjectFile, SaveAndLoadFiles) {
  TempDir tmp;
  const Show s = fixture_show();
  // The older extension is written through a temporary file and keeps its
  // name; nothing else stays in the folder.
  ASSERT_TRUE(save_project(tmp / "show.tesmr", s).ok());
  // Saving under the .tesmr name writes the same text as the .orvs fixture.
  EXPECT_EQ(read_file(tmp / "show.tesmr"), fixture("show.orvs"));
  // names_in lists the whole folder, so a leftover temporary file would fail here.
  EXPECT_EQ(test::names_in(tmp.path()), std::vector<fs::path>{"show.tesmr"});
  auto loaded = load_project(tmp / "show.tesmr");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  // Saved and loaded shows are compared by hash, which covers every show field.
  EXPECT_EQ(show_hash(*loaded), show_hash(s));

  // Saving over an existing file replaces it whole.
  Show t = s;
  t.host = "10.0.0.1";
  ASSERT_TRUE(save_project(tmp / "show.tesmr", t).ok());
  EXPECT_EQ(load_project(tmp / "show.tesmr")->host, "10.0.0.1");

  // Port 0, in the show or its options, opens again (sending to it fails).
  Show zero = s;
  // Port 0 is set in every place a port appears, including an extra target.
  zero.port = 0;
  zero.opts.restPort = 0;
  zero.opts.oscReplyPort = 0;
  zero.opts.extraTargets = {Target{true, "10.0.0.2", 0, ""}};
  ASSERT_TRUE(save_project(tmp / "zero.orvs", zero).ok());
  auto zero_loaded = load_project(tmp / "zero.orvs");
  ASSERT_TRUE(zero_loaded.ok()) << zero_loaded.error();
  EXPECT_EQ(show_hash(*zero_loaded), show_hash(zero));
  EXPECT_EQ(zero_loaded->port, 0);

  // The parent folder does not exist; the save must fail without creating it.
  const fs::path missing_dir = tmp / "nowhere/show.orvs";
  auto failed = save_project(missing_dir, s);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "寫不進 " + missing_dir.string() + "：No such file or directory");
  EXPECT_FALSE(fs::exists(tmp / "nowhere"));

  auto absent = load_project(tmp / "absent.orvs");
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error(), "讀不到 " + (tmp / "absent.orvs").string() + "：No such file or directory");

  // A byte that is not valid UTF-8 is refused at reading time, with the read error rather than a
  // JSON one.
  write_file(tmp / "latin1.orvs", "{\"host\": \"\xe9\"}");
  auto not_utf8 = load_project(tmp / "latin1.orvs");
  ASSERT_FALSE(not_utf8.ok());
  EXPECT_EQ(not_utf8.error(), "讀不到 " + (tmp / "latin1.orvs").string() + "：stream did not contain valid UTF-8");
}

// Opening a project from the dialog or the recent list, restoring a backup:
// what is no project file is refused without waiting on it or reading it.
TEST(ProjectFile, LoadReadsOnlyARegularFileOfAShowsSize) {
  TempDir tmp;
  // 5ull << 30 is 5 × 1024³ bytes, which the Huge message shows as 5120 MB.
  const std::vector<test::HostileFile> files = test::make_hostile_files(tmp.path(), "show.orvs", 5ull << 30);
  for (const test::HostileFile& f : files) {
    SCOPED_TRACE(f.what);
    std::optional<Result<Show>> loaded;
    // The load runs under a ten-second limit, so a load that waits on the file fails here.
    ASSERT_TRUE(test::returns_within([&] { loaded.emplace(load_project(f.path)); }, files, std::chrono::seconds(10)))
        << "the read waited";
    ASSERT_FALSE(loaded->ok());
    // Folders and oversized files have their own reasons; every other hostile kind shares one
    // message.
    const char* reason = f.kind == test::HostileKind::Folder ? "Is a directory"
                         : f.kind == test::HostileKind::Huge ? "檔案太大（5120 MB），超過 16 MB 的檔案不讀"
                                                             : "不是一般檔案";
    EXPECT_EQ(loaded->error(), "讀不到 " + f.path.string() + "：" + reason);
  }

  // A show of many cues is far from the limit.
  Show big = fixture_show();
  // Ten thousand copies of one cue stay well below the 16 MB limit named in the Huge message.
  big.cues.assign(10000, big.cues.front());
  ASSERT_TRUE(save_project(tmp / "big.orvs", big).ok());
  auto loaded = load_project(tmp / "big.orvs");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded->cues.size(), 10000u);
}

TEST(ProjectFile, AFailedSaveShowsANameThatIsNoTextWithReplacementCharacters) {
  TempDir tmp;
  const Show s = fixture_show();
  // The name is not valid text; the save fails because the nowhere folder is missing, and the
  // error must still show the name.
  fs::path file = test::names_without_text().front();
  file += ".orvs";
  auto odd_failed = save_project(tmp / "nowhere" / file, s);
  ASSERT_FALSE(odd_failed.ok());
  // The expected text has the bad part replaced by the UTF-8 replacement character.
  const std::string shown = utf8_of(path_from_utf8("nowhere") / path_from_utf8("\xEF\xBF\xBD.orvs"));
  EXPECT_NE(odd_failed.error().find(shown), std::string::npos) << odd_failed.error();
}

TEST(ProjectFile, ShowMovesBetweenSettingsAndProjects) {
  Settings settings = default_settings();
  settings.device = "card";
  settings.recent = {"/a.orvs"};
  settings.savedHash = 9;
  Show s = fixture_show();
  const std::uint64_t h = show_hash(s);
  // apply_show copies only the show fields into settings; device, recent and savedHash stay as
  // they were.
  apply_show(std::move(s), settings);
  EXPECT_EQ(settings.host, "192.168.1.20");
  EXPECT_EQ(settings.fps, FpsMode::Fps30);
  EXPECT_EQ(settings.cues.size(), 1u);
  EXPECT_EQ(settings.device, "card");
  EXPECT_EQ(settings.savedHash, 9u);
  EXPECT_EQ(settings.recent.size(), 1u);
  // Taking the show back out gives the original hash, so nothing is lost in either direction.
  EXPECT_EQ(show_hash(show_from_settings(settings)), h);
}

TEST(ProjectFile, SettingsHashAsTheirShowDoes) {
  Settings settings = default_settings();
  settings.device = "card";
  settings.savedHash = 9;
  apply_show(fixture_show(), settings);
  // device and savedHash differ from a bare show, yet the hashes match, so show_hash on Settings
  // covers only the show part.
  EXPECT_EQ(show_hash(settings), show_hash(fixture_show()));
  settings.opts.extraTargets.push_back(Target{});
  settings.opts.lossAction = LossAction::Nothing;
  settings.cues.push_back(cue_at("x", "00:00:07:00"));
  settings.cues.back().label = "第二";
  // After edits, hashing the settings directly still matches hashing the show taken from them.
  EXPECT_EQ(show_hash(settings), show_hash(show_from_settings(settings)));
  EXPECT_NE(show_hash(settings), show_hash(fixture_show()));
}

}  // namespace
}  // namespace orvane
