// Scanning Arena's saved compositions: fixtures written as Arena lays out a
// save, one rule changed per case.

#include "avc/scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "i18n/language_guard.h"
#include "platform/utf8_path.h"
#include "support/linux_only.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_link.h"
#include "support/test_pipe.h"

namespace orvane::arena {
namespace {

using test::LanguageGuard;

// One clip element as Arena writes it; every field is the text placed in the
// file, std::nullopt leaves the part out.
struct ClipXml {
  // Zero-based indexes as the save writes them; scanned clips report each one plus one, so this
  // default comes back as layer 1, column 1.
  std::string indexes = R"(layerIndex="0" columnIndex="0")";
  std::optional<std::string> transport = R"(value="2")";  // attributes of the TransportType element
  // When false the whole PhaseSourceSMPTE element is left out, not only its offset, and the
  // scanner then drops the clip.
  bool phase_source = true;
  // Text of the SMPTE Offset param; it becomes the clip's start, and std::nullopt or text that is
  // not a number makes the start 0.
  std::optional<std::string> offset = "1000";
  // Both bounds must parse or the clip is dropped; the end is the start plus max, so this default
  // ends 30000 after the start.
  std::string min_max = R"(min="0" max="30000")";
  std::optional<std::string> start_stop;  // attributes of the startStop range
  // Value of the Name param; when blank or missing, the scanner takes the last part of the video
  // path instead.
  std::optional<std::string> name = "Intro";
  // Written as the VideoFile value only when set; an empty string still writes the element.
  std::optional<std::string> video;

  // Builds the element as text in a fixed order: Params, optional video source, then Transport
  // with the timeline, direction, transport type, SMPTE source and the two ranges.
  std::string xml() const {
    std::string s = "<Clip name=\"Clip\" " + indexes + " uniqueId=\"1620\">\n";
    s += "  <Params name=\"Params\">\n";
    if (name) s += "    <Param name=\"Name\" T=\"STRING\" default=\"\" value=\"" + *name + "\"/>\n";
    s += "  </Params>\n";
    if (video) s += "  <PrimarySource><VideoSource name=\"VideoSource\"><VideoFile value=\"" + *video + "\"/></VideoSource></PrimarySource>\n";
    s += "  <Transport name=\"Transport\">\n";
    // A timeline phase source with an offset of its own comes first: only the
    // offset after the SMPTE mark counts.
    s += "    <PhaseSourceTimeline name=\"Timeline\"><Param name=\"Offset\" value=\"777\"/></PhaseSourceTimeline>\n";
    if (transport) {
      // Direction carries the same value 2 as a kept transport type, yet a TransportType of 1 is
      // still refused, so the scanner picks TransportType by its name and not by the first
      // ParamChoice.
      s += "    <ParamChoice name=\"Direction\" value=\"2\"/>\n";
      s += "    <ParamChoice name=\"TransportType\" default=\"0\" " + *transport + " storeChoices=\"0\"/>\n";
    }
    if (phase_source) {
      s += "    <PhaseSourceSMPTE name=\"SMPTE\">\n      <Params>\n";
      if (offset) s += "        <Param name=\"Offset\" T=\"DOUBLE\" default=\"0\" value=\"" + *offset + "\"/>\n";
      s += "      </Params>\n    </PhaseSourceSMPTE>\n";
    }
    // min_max goes in raw, so a case can drop or garble either bound.
    s += "    <ValueRange name=\"minMax\" " + min_max + "/>\n";
    if (start_stop) s += "    <ValueRange name=\"startStop\" " + *start_stop + "/>\n";
    s += "  </Transport>\n</Clip>\n";
    return s;
  }
};

// Names the clip after its zero-based position (layer 2, column 0 gives "L2C0") so the order test
// can tell clips apart.
ClipXml clip_at(int layer, int column) {
  ClipXml c;
  c.indexes = "layerIndex=\"" + std::to_string(layer) + "\" columnIndex=\"" + std::to_string(column) + "\"";
  c.name = "L" + std::to_string(layer) + "C" + std::to_string(column);
  return c;
}

// The deck attribute goes in raw so a case can give a bad or missing deckIndex; clips are placed
// in the order given.
std::string deck_xml(const std::string& deck_index_attr, const std::vector<ClipXml>& clips) {
  std::string s = "<Deck name=\"Deck\" " + deck_index_attr + " uniqueId=\"77\">\n";
  for (const ClipXml& c : clips) s += c.xml();
  return s + "</Deck>\n";
}

// Wraps the decks in the XML declaration and the Composition and Decks elements, as a full save.
std::string composition(const std::string& decks) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Composition name=\"Show\">\n<Decks>\n" + decks +
         "</Decks>\n</Composition>\n";
}

// Scans a save holding one deck at index 0 with only this clip.
std::vector<ClipTiming> scan_one(const ClipXml& clip) {
  return scan_avc(composition(deck_xml("deckIndex=\"0\"", {clip})));
}

TEST(ScanAvc, ReadsOneSmpteClip) {
  ClipXml c;
  c.indexes = R"(layerIndex="0" columnIndex="4")";
  c.offset = "1500.5";
  // Worked values: the start is the offset 1500.5 and the end 1500.5 + max 30000 = 31500.5; column
  // index 4 becomes 5, while the zero indexes and TransportType 2 each become 1.
  const auto clips = scan_one(c);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0], (ClipTiming{"Intro", 1500.5, 31500.5, 1, 1, 5, 1}));

  // TransportType 3 is reported as ltc 2.
  c.transport = R"(value="3")";
  EXPECT_EQ(scan_one(c).at(0).ltc, 2);
}

TEST(ScanAvc, DeckAndClipIndexes) {
  struct Case {
    std::string attr;
    std::optional<std::uint32_t> deck;
  };
  // A deckIndex must be decimal digits with at most one leading plus, and one more than it must
  // fit in 32 bits: 4294967294 becomes 4294967295 while 4294967295 is refused. A refused or
  // missing index drops the deck and its clip, and olddeckIndex is not read as deckIndex.
  const std::vector<Case> cases = {
      {R"(deckIndex="0")", 1},          {R"(deckIndex="+2")", 3},
      {R"(deckIndex="4294967294")", 4294967295u},
      {R"(deckIndex="-1")", {}},        {R"(deckIndex=" 2")", {}},
      {R"(deckIndex="2.0")", {}},       {R"(deckIndex="")", {}},
      {R"(deckIndex="+")", {}},         {R"(deckIndex="++1")", {}},
      {R"(deckIndex="4294967295")", {}}, {R"(deckIndex="99999999999")", {}},
      {R"(olddeckIndex="1")", {}},      {R"(name="x")", {}},
  };
  for (const Case& c : cases) {
    const auto clips = scan_avc(composition(deck_xml(c.attr, {ClipXml{}})));
    if (c.deck) {
      ASSERT_EQ(clips.size(), 1u) << c.attr;
      EXPECT_EQ(clips[0].deck, *c.deck) << c.attr;
    } else {
      EXPECT_TRUE(clips.empty()) << c.attr;
    }
  }

  // Both clip indexes are needed and follow the same digit rules; a failing clip is dropped on its
  // own.
  const std::vector<std::pair<std::string, bool>> clip_cases = {
      {R"(layerIndex="2" columnIndex="+7")", true},
      {R"(layerIndex="2")", false},
      {R"(columnIndex="7")", false},
      {R"(layerIndex="-1" columnIndex="0")", false},
      {R"(layerIndex="0" columnIndex="x")", false},
  };
  for (const auto& [indexes, kept] : clip_cases) {
    ClipXml c;
    c.indexes = indexes;
    const auto clips = scan_one(c);
    EXPECT_EQ(clips.size(), kept ? 1u : 0u) << indexes;
    // "+7" is taken like "+2" for decks: layer 2 and column 7 come back as 3 and 8.
    if (kept && !clips.empty()) {
      EXPECT_EQ(clips[0].layer, 3u);
      EXPECT_EQ(clips[0].column, 8u);
    }
  }
}

TEST(ScanAvc, TransportTypeAndPhaseSource) {
  struct Case {
    std::optional<std::string> transport;  // attributes of the TransportType element
    std::uint8_t ltc;                      // 0: the clip is left out
  };
  // Only 2 and 3 are kept, with leading zeros or one plus allowed; 258 is refused rather than
  // wrapped into a small number, and a value found only under another attribute name counts as
  // none.
  const std::vector<Case> cases = {
      {R"(value="2")", 1}, {R"(value="3")", 2},   {R"(value="02")", 1},  {R"(value="+3")", 2},
      {R"(value="1")", 0}, {R"(value="4")", 0},   {R"(value="0")", 0},   {R"(value="258")", 0},
      {R"(value="")", 0},  {R"(value="2.0")", 0}, {R"(oldvalue="2")", 0}, {std::nullopt, 0},
  };
  for (const Case& c : cases) {
    ClipXml clip;
    clip.transport = c.transport;
    const auto clips = scan_one(clip);
    const std::string label = c.transport.value_or("(none)");
    if (c.ltc == 0) {
      EXPECT_TRUE(clips.empty()) << label;
    } else {
      ASSERT_EQ(clips.size(), 1u) << label;
      EXPECT_EQ(clips[0].ltc, c.ltc) << label;
    }
  }

  // A clip with a kept transport type but no SMPTE phase source is still dropped.
  ClipXml no_phase;
  no_phase.phase_source = false;
  EXPECT_TRUE(scan_one(no_phase).empty());
}

TEST(ScanAvc, StartAndLength) {
  struct Case {
    std::optional<std::string> offset;
    std::string min_max;
    std::optional<std::string> start_stop;
    std::optional<std::pair<double, double>> start_end;  // none: the clip is left out
  };
  // The end is the start plus the minMax max whatever min holds, so "+250" with max 30000 ends at
  // 30250. A startStop with both bounds readable replaces that length with its max minus min
  // (12000 - 2000 = 10000); one with a bound missing or unreadable is ignored. A minMax bound that
  // is missing or unreadable drops the clip, while exponent form such as 1e3 is read.
  const std::vector<Case> cases = {
      {"1500.5", R"(min="0" max="30000")", std::nullopt, {{1500.5, 31500.5}}},
      {std::nullopt, R"(min="0" max="30000")", std::nullopt, {{0, 30000}}},
      {"soon", R"(min="0" max="30000")", std::nullopt, {{0, 30000}}},
      {"+250", R"(min="5" max="30000")", std::nullopt, {{250, 30250}}},
      {"-40", R"(min="0" max="1e3")", std::nullopt, {{-40, 960}}},
      {"0", R"(min="0" max="30000")", R"(min="2000" max="12000")", {{0, 10000}}},
      {"0", R"(min="0" max="30000")", R"(min="2000" max="end")", {{0, 30000}}},
      {"0", R"(min="0" max="30000")", R"(max="12000")", {{0, 30000}}},
      {"0", R"(max="30000")", std::nullopt, std::nullopt},
      {"0", R"(min="0")", std::nullopt, std::nullopt},
      {"0", R"(min="0" max="30 000")", std::nullopt, std::nullopt},
      {"0", R"(min="0" max="+-1")", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    ClipXml clip;
    clip.offset = c.offset;
    clip.min_max = c.min_max;
    clip.start_stop = c.start_stop;
    const auto clips = scan_one(clip);
    const std::string label = c.offset.value_or("-") + " " + c.min_max + " " + c.start_stop.value_or("-");
    if (!c.start_end) {
      EXPECT_TRUE(clips.empty()) << label;
      continue;
    }
    ASSERT_EQ(clips.size(), 1u) << label;
    EXPECT_DOUBLE_EQ(clips[0].start, c.start_end->first) << label;
    EXPECT_DOUBLE_EQ(clips[0].end, c.start_end->second) << label;
  }

  // Without an SMPTE offset the timeline's own offset is not taken.
  ClipXml only_timeline;
  // The fixture still carries the timeline's 777, so a start of 0 shows that offset was not used.
  only_timeline.offset = std::nullopt;
  EXPECT_EQ(scan_one(only_timeline).at(0).start, 0);
}

TEST(ScanAvc, Names) {
  // The placeholder for a nameless clip follows the active language, set here to Traditional
  // Chinese for the first block.
  LanguageGuard language(Language::TraditionalChinese);
  struct Case {
    std::optional<std::string> name;
    std::optional<std::string> video;
    std::string expected;
  };
  // Entities are decoded once, so "&amp;lt;" leaves "&lt;". A name with any non-blank character is
  // kept as written, padding included; a blank or empty name gives way to the last part of the
  // video path, split on either slash and skipping a trailing one. With a video element present
  // even an empty path is used, giving an empty name; the placeholder appears only when there is
  // no video element as well.
  const std::vector<Case> cases = {
      {"Rock &amp; Roll &lt;live&gt; &quot;A&quot; &apos;B&apos;", std::nullopt, "Rock & Roll <live> \"A\" 'B'"},
      {"&amp;lt;", std::nullopt, "&lt;"},
      {"  padded ", "C:\\Media\\Song.mov", "  padded "},
      {"   ", "C:\\Media\\Song.mov", "Song.mov"},
      {"", "/home/vj/media/Song &amp; Dance.mp4", "Song & Dance.mp4"},
      {std::nullopt, "D:\\clips/mixed\\Loop.mov", "Loop.mov"},
      {std::nullopt, "Intro.mov", "Intro.mov"},
      {std::nullopt, "C:\\Media\\Folder\\", "Folder"},
      {std::nullopt, "..", ".."},
      {std::nullopt, "", ""},
      {"\t", std::nullopt, "（無名稱）"},
      {std::nullopt, std::nullopt, "（無名稱）"},
  };
  for (const Case& c : cases) {
    ClipXml clip;
    clip.name = c.name;
    clip.video = c.video;
    EXPECT_EQ(scan_one(clip).at(0).name, c.expected) << c.name.value_or("-") << " / " << c.video.value_or("-");
  }

  // Switching the language switches the placeholder for later scans.
  language.set(Language::English);
  ClipXml unnamed;
  unnamed.name = std::nullopt;
  EXPECT_EQ(scan_one(unnamed).at(0).name, "(no name)");
}

TEST(ScanAvc, DecksClipsAndOrder) {
  // The expected keys run by deck, then column, then layer, whatever order the file uses, and the
  // two identical clips of deck index 0 are both kept.
  const std::string decks =
      // Deck 2 first in the file, with layers 3 and 1 of column 1 and column 2.
      deck_xml(R"(deckIndex="1")", {clip_at(2, 0), clip_at(0, 0), clip_at(0, 1)}) +
      // An empty deck written as a self-closing tag, then deck 1.
      "<Deck name=\"Empty\" deckIndex=\"5\"/>\n" +
      "<Deck name=\"Broken\" deckIndex=\"x\">" + ClipXml{}.xml() + "</Deck>\n" +
      deck_xml(R"(deckIndex="0")", {clip_at(0, 2), clip_at(0, 2)}) +
      // A self-closing clip has no content and is skipped.
      "<Deck name=\"Third\" deckIndex=\"2\">\n<Clip name=\"Clip\" layerIndex=\"0\" columnIndex=\"0\"/>\n" +
      clip_at(4, 4).xml() + "</Deck>\n";
  // The self-closing deck adds nothing, and the deck whose index is x is dropped with its clip.
  const auto clips = scan_avc(composition(decks));

  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> keys;
  for (const ClipTiming& c : clips) keys.emplace_back(c.deck, c.column, c.layer);
  EXPECT_EQ(keys, (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
                      {1, 3, 1}, {1, 3, 1}, {2, 1, 1}, {2, 1, 3}, {2, 2, 1}, {3, 5, 5}}));
}

TEST(ScanAvc, UnfinishedAndMalformedText) {
  // A clip without its end tag runs to the end of its deck; a deck without
  // its end tag runs to the end of the text.
  const std::string open_clip = ClipXml{}.xml().substr(0, ClipXml{}.xml().find("</Clip>"));
  // No Composition or Decks wrapper is needed: a Deck element on its own is scanned.
  EXPECT_EQ(scan_avc("<Deck deckIndex=\"0\">" + open_clip).size(), 1u);
  EXPECT_EQ(scan_avc("<Deck deckIndex=\"0\">" + open_clip + "</Deck>").size(), 1u);

  // Each of these gives no clips: empty text, a Deck start tag with no closing bracket, a Clip
  // start tag cut off the same way, and a clip under Decks with no Deck around it.
  for (const std::string& text : {std::string(), std::string("<Deck deckIndex=\"0\""), std::string("<Deck "),
                                 std::string("<Deck deckIndex=\"0\"><Clip layerIndex=\"0\" columnIndex=\"0\""),
                                 std::string("<Decks><Clip ") + ClipXml{}.xml()}) {
    EXPECT_TRUE(scan_avc(text).empty()) << text;
  }
}

TEST(XmlHelpers, AttributesTagsAndEntities) {
  // Lookup matches the whole attribute name and takes its first occurrence, so value gives 2, not
  // 3 and not oldvalue's 1; an empty value is an empty string rather than none, and an
  // unterminated quote gives none.
  const std::string_view e = R"(<Param oldvalue="1" value="2" name="Offset" value="3" empty="" open="x>)";
  EXPECT_EQ(xml_attr(e, "value"), "2");
  EXPECT_EQ(xml_attr(e, "oldvalue"), "1");
  EXPECT_EQ(xml_attr(e, "empty"), "");
  EXPECT_EQ(xml_attr(e, "open"), std::nullopt);
  EXPECT_EQ(xml_attr(e, "missing"), std::nullopt);
  // Spaces around the equals sign are not accepted.
  EXPECT_EQ(xml_attr(R"(<P value = "1">)", "value"), std::nullopt);

  // ParamX does not count as Param; with no name given the first Param wins, and a tag missing its
  // closing bracket is never found.
  const std::string_view text = R"(<ParamX name="A"><Param name="B" value="1"/><Param name="A" value="2"/><Param>)";
  EXPECT_EQ(find_xml_tag(text, "Param", "A"), R"(<Param name="A" value="2"/>)");
  EXPECT_EQ(find_xml_tag(text, "Param", std::nullopt), R"(<Param name="B" value="1"/>)");
  EXPECT_EQ(find_xml_tag(text, "Param", "C"), std::nullopt);
  EXPECT_EQ(find_xml_tag(R"(<Param name="A" value="2")", "Param", "A"), std::nullopt);

  // Only named entities are decoded, in one pass; a numeric reference and one without its
  // semicolon stay as written.
  EXPECT_EQ(xml_unescape("&lt;a&gt; &amp;amp; &amp;quot; &#65; &quot"), "<a> &amp; &quot; &#65; &quot");
}

TEST(ReadAvc, ReadsFilesAndReportsFailures) {
  LanguageGuard language(Language::TraditionalChinese);
  test::TempDir dir;
  ClipXml c;
  // The name pairs a valid two-byte UTF-8 sequence with the byte 0xFF, which no UTF-8 text may
  // contain; reading keeps the first and replaces the byte with the replacement character.
  c.name = "Caf\xC3\xA9 \xFF";
  test::write_file(dir / "show.avc", composition(deck_xml("deckIndex=\"0\"", {c})));
  const auto clips = read_avc(dir / "show.avc");
  ASSERT_TRUE(clips.ok()) << clips.error();
  ASSERT_EQ(clips->size(), 1u);
  EXPECT_EQ((*clips)[0].name, "Caf\xC3\xA9 \xEF\xBF\xBD");

  const auto missing = read_avc(dir / "missing.avc");
  ASSERT_FALSE(missing.ok());
  // The text is the active language's cannot-read message, the path, and the system's error text.
  EXPECT_EQ(missing.error(), "讀不到 " + (dir / "missing.avc").string() + "：No such file or directory");
  const auto folder = read_avc(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "讀不到 " + dir.path().string() + "：Is a directory");

  // A save over the limit is refused before it is read; one at the limit is read.
  std::filesystem::resize_file(dir / "show.avc", kMaxSaveBytes);
  EXPECT_TRUE(read_avc(dir / "show.avc").ok());
  // 500 MiB is reported as 500 MB, with 64 MB given as the limit.
  std::filesystem::resize_file(dir / "show.avc", 500ull * 1024 * 1024);
  const auto huge = read_avc(dir / "show.avc");
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error(), "存檔太大（500 MB），超過 64 MB 的存檔不讀");
}

TEST(ReadAvc, RefusesAPipeAtOnce) {
  LanguageGuard language(Language::TraditionalChinese);
  test::TempDir dir;
  // A pipe with nobody writing is refused at once, not waited for.
  test::TestPipe pipe(dir / "stalled.avc");
  ASSERT_TRUE(pipe.ok());
  const auto fifo = read_avc(pipe.path());
  ASSERT_FALSE(fifo.ok());
  // Here the reason is the language's own not-a-regular-file text rather than a system error, and
  // the path is shown through utf8_of.
  EXPECT_EQ(fifo.error(), "讀不到 " + utf8_of(pipe.path()) + "：不是一般檔案");
}

// Arena's compositions folder under a home folder made for the test, with
// every other home variable out of the way.
struct ComposingHome {
  // Members are built in declaration order: home exists before folder is taken from it, and the
  // environment is already changed when the constructor body writes Show.avc, which every test
  // using this fixture can look up.
  ComposingHome() { test::write_file(folder / "Show.avc", "<Composition/>"); }
  test::TempDir home;
  const std::filesystem::path folder = home.path() / "Documents" / "Resolume Arena" / "Compositions";
  test::ScopedEnv no_home{"HOME", nullptr};
  test::ScopedEnv no_profile{"USERPROFILE", nullptr};
  // Set after both variables are cleared, so its value stands even if it names one of them.
  test::ScopedEnv this_home{test::kHomeVariable, utf8_of(home.path())};
};

TEST(DefaultCompositionsFolder, FindsTheSaveNamedAfterTheComposition) {
  ComposingHome h;
  const std::filesystem::path& folder = h.folder;
  // A name with non-ASCII letters, digits, spaces and parentheses is found as written.
  test::write_file(folder / path_from_utf8("Café 2024 (final).avc"), "<Composition/>");
  // Dots inside a name stay inside the folder.
  test::write_file(folder / "Act..2.avc", "<Composition/>");
  // "..." plus the extension makes "....avc", a plain file inside the folder.
  test::write_file(folder / "....avc", "<Composition/>");
  std::filesystem::create_directories(folder / "Folder.avc");
  // Files an unsafe name would reach.
  test::write_file(h.home.path() / "Documents" / "Resolume Arena" / "outside.avc", "x");
  test::write_file(folder / ".avc", "x");
  test::write_file(folder / "...avc", "x");
  test::write_file(folder / "sub" / "inner.avc", "x");
  {
    EXPECT_EQ(default_compositions_folder("Show"), folder / "Show.avc");
    EXPECT_EQ(default_compositions_folder("Café 2024 (final)"), folder / path_from_utf8("Café 2024 (final).avc"));
    EXPECT_EQ(default_compositions_folder("Act..2"), folder / "Act..2.avc");
    EXPECT_EQ(default_compositions_folder("..."), folder / "....avc");
    // Missing has no file and Folder.avc is a directory; both give none.
    for (const std::string name : {"Missing", "Folder"}) {
      EXPECT_EQ(default_compositions_folder(name), std::nullopt) << name;
    }
    // "../Compositions/Show" would land on the real Show.avc, the six-character string holds a NUL
    // after Show, and the last one is an absolute path; all are refused.
    for (const std::string& name : {std::string("../outside"), std::string(".."), std::string("."), std::string(),
                                   std::string("sub/inner"), std::string("sub\\inner"),
                                   std::string("../Compositions/Show"), std::string("Show\0x", 6),
                                   utf8_of(folder) + "/Show"}) {
      EXPECT_EQ(default_compositions_folder(name), std::nullopt) << name;
    }
  }
}

TEST(DefaultCompositionsFolder, NamesDifferingInCaseAreOtherNames) {
  ORVANE_LINUX_ONLY(CaseSensitiveNames);
  ComposingHome h;
  // Show.avc exists from the fixture, so the miss comes from the case of the name alone.
  EXPECT_EQ(default_compositions_folder("show"), std::nullopt);
}

TEST(DefaultCompositionsFolder, ALinkIsNoSave) {
  ComposingHome h;
  test::TestLink link(h.folder / "Link.avc", h.folder / "Show.avc");
  // Skipped rather than failed where the system will not make the link.
  if (!link.made()) GTEST_SKIP() << link.why_not();
  // A link to a real save in the same folder is refused, while its target is still found.
  EXPECT_EQ(default_compositions_folder("Link"), std::nullopt);
  EXPECT_EQ(default_compositions_folder("Show"), h.folder / "Show.avc");
}

// HOME first, then USERPROFILE, on every system; an empty value counts as
// none. A space and Chinese in the home folder, as in a user's name.
TEST(DefaultCompositionsFolder, HomeThenUserProfile) {
  test::TempDir tmp;
  const std::string home = utf8_of(tmp.path() / path_from_utf8("Ann 演出"));
  const std::string other = utf8_of(tmp.path() / "other");
  const std::filesystem::path save =
      path_from_utf8(home) / "Documents" / "Resolume Arena" / "Compositions" / "Show.avc";
  test::write_file(save, "<Composition/>");
  // This home has the folder but no Show.avc, so a row that picks it finds nothing.
  std::filesystem::create_directories(path_from_utf8(other) / "Documents" / "Resolume Arena" / "Compositions");
  const struct {
    const char* home;
    const char* profile;
    bool found;
  } rows[] = {
      {home.c_str(), nullptr, true},         {nullptr, home.c_str(), true},
      {"", home.c_str(), true},              {home.c_str(), other.c_str(), true},
      {other.c_str(), home.c_str(), false},  // HOME counts even without the save
      {nullptr, nullptr, false},             {"", "", false},
  };
  for (const auto& r : rows) {
    // A null value leaves the variable unset for that row.
    test::ScopedEnv env_home("HOME", r.home);
    test::ScopedEnv env_profile("USERPROFILE", r.profile);
    EXPECT_EQ(default_compositions_folder("Show"), r.found ? std::optional(save) : std::nullopt)
        << "HOME " << (r.home ? r.home : "(unset)") << ", USERPROFILE " << (r.profile ? r.profile : "(unset)");
  }
}

}  // namespace
}  // namespace orvane::arena
