/*
 * Tests the font loader: latin1_to_text, load_ttc_face on installed Noto CJK collections and a
 * single DejaVu font, find_ttc_face on a crafted three-face collection, and load_font_file's
 * per-path loading and read fallback. The builder writes big-endian fields and records where each
 * count, offset and length sits, so the corruption cases can overwrite one field at a time.
 * Crafted data is passed as exact-size copies, so a read past its end shows under ASan.
 */
#include "theme/font_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "util/utf8.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Paths where the fonts-noto-cjk and fonts-dejavu-core packages put these fonts; tests using them
// call require_installed first.
const fs::path kNotoRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const fs::path kNotoBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A view of the string's own bytes, with no copy.
std::span<const unsigned char> as_bytes(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

void require_installed(const fs::path& font) {
  ASSERT_TRUE(fs::is_regular_file(font)) << font << " is missing; scripts/setup installs it (fonts-noto-cjk, "
                                         << "fonts-dejavu-core)";
}

// ---------------------------------------------------------------- collection builder

void put16(std::string& s, std::size_t pos, std::uint32_t v) {
  // High byte first, as font files store their fields; each cast keeps the low eight bits, so
  // 0x1234 becomes 0x12, 0x34.
  s[pos] = static_cast<char>(v >> 8);
  s[pos + 1] = static_cast<char>(v);
}

void put32(std::string& s, std::size_t pos, std::uint32_t v) {
  // Two 16-bit halves, high half first: 0x00010000 becomes 00 01 00 00.
  put16(s, pos, v >> 16);
  put16(s, pos + 2, v & 0xFFFF);
}

void add16(std::string& s, std::uint32_t v) {
  // Grows the string and then fills the new bytes in place; positions are indices, so those
  // already recorded stay valid.
  s.append(2, '\0');
  put16(s, s.size() - 2, v);
}

void add32(std::string& s, std::uint32_t v) {
  s.append(4, '\0');
  put32(s, s.size() - 4, v);
}

// Each UTF-16 code unit as two big-endian bytes, unchanged, so unpaired surrogates can be written
// too.
std::string utf16be(std::u16string_view units) {
  std::string out;
  for (const char16_t u : units) add16(out, u);
  return out;
}

struct Name {
  std::uint16_t platform;
  std::string bytes;  // already encoded for the platform
  // Name ID 4 is the full name; the samples pass 1 for family names.
  std::uint16_t id = 4;
};

// A crafted font collection, with the positions of the fields that the
// corruption cases overwrite (per face; the string fields are those of the
// face's last name record).
struct Collection {
  // One position per face in each vector, in face order.
  std::string bytes;
  std::vector<std::size_t> face_offset, table_count, name_offset, name_count, storage, string_length,
      string_offset;
};

// Each face: a table directory with a "cmap" record and then a "name" record,
// followed by its name table. The last name of the last face ends the data.
Collection build_collection(const std::vector<std::vector<Name>>& faces) {
  Collection c;
  std::string& b = c.bytes;
  // Collection header: tag, version 1.0, face count, then one 32-bit offset per face, written as 0
  // here and filled in once that face's directory begins.
  b = "ttcf";
  add32(b, 0x00010000);
  add32(b, static_cast<std::uint32_t>(faces.size()));
  for (std::size_t i = 0; i < faces.size(); ++i) {
    c.face_offset.push_back(b.size());
    add32(b, 0);
  }
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const std::size_t dir = b.size();
    put32(b, c.face_offset[i], static_cast<std::uint32_t>(dir));
    add32(b, 0x00010000);
    c.table_count.push_back(b.size());
    // Two tables; the three zero fields after the count are the directory's search fields.
    add16(b, 2);
    add16(b, 0), add16(b, 0), add16(b, 0);
    b += "cmap";
    // The cmap record has zero checksum, offset and length; only the name record points at data.
    add32(b, 0), add32(b, 0), add32(b, 0);
    b += "name";
    add32(b, 0);
    c.name_offset.push_back(b.size());
    // The name table follows the directory directly: a 12-byte header (4 version, 2 count, 6
    // search) plus two 16-byte records, so dir + 44.
    add32(b, static_cast<std::uint32_t>(dir + 12 + 32));
    add32(b, 0);

    const std::vector<Name>& names = faces[i];
    // Format 0, then the record count and the storage offset, measured from the name table's
    // start: 6 header bytes plus 12 per record, so two names give 30.
    add16(b, 0);
    c.name_count.push_back(b.size());
    add16(b, static_cast<std::uint32_t>(names.size()));
    c.storage.push_back(b.size());
    add16(b, static_cast<std::uint32_t>(6 + 12 * names.size()));
    std::string strings;
    for (const Name& n : names) {
      // Platform, encoding 1, language 0 and name ID; the encoding is 1 on every platform here.
      add16(b, n.platform), add16(b, 1), add16(b, 0), add16(b, n.id);
      c.string_length.resize(i + 1), c.string_offset.resize(i + 1);
      c.string_length[i] = b.size();
      add16(b, static_cast<std::uint32_t>(n.bytes.size()));
      c.string_offset[i] = b.size();
      // String offsets count from the storage area, which is the face's strings appended right
      // after its records.
      add16(b, static_cast<std::uint32_t>(strings.size()));
      strings += n.bytes;
    }
    b += strings;
  }
  return c;
}

// Three faces with full names "Café Mac" (Macintosh, one byte per
// character), "ABC😀" (Unicode platform, with unpaired surrogates around a
// pair) and "Win Ünï" (Windows, UTF-16 with an odd last byte, which ends the
// data), plus family names.
Collection sample_collection() {
  // Face 0: family then full name on platform 1; face 1: one full name on platform 0; face 2:
  // family and full name on platform 3, the full name being 14 bytes of UTF-16 plus one stray
  // byte.
  return build_collection({
      {{1, "Only Family", 1}, {1, "Caf\xE9 Mac"}},
      {{0, utf16be(std::u16string{u'A', 0xD800, u'B', 0xDC00, u'C', 0xD83D, 0xDE00, 0xD83D})}},
      {{3, utf16be(u"Family"), 1}, {3, utf16be(u"Win Ünï") + "X"}},
  });
}

// An exact-size copy, so that a read past the end shows under ASan.
std::vector<unsigned char> exact(std::string_view bytes) { return {bytes.begin(), bytes.end()}; }

// ---------------------------------------------------------------- tests

TEST(Latin1ToText, AppendsEachByteAsItsCharacter) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Each case starts from ">" to show the bytes are appended, not written over; the embedded NUL
  // is kept and empty input adds nothing.
  const Case cases[] = {
      {"\x41", ">A"},
      {"\xE9", ">é"},
      {"\xFF", ">ÿ"},
      {std::string("a\xE9\0z", 4), std::string(">aé\0z", 6)},
      {"", ">"},
  };
  for (const Case& c : cases) {
    std::string text = ">";
    latin1_to_text(c.bytes, text);
    EXPECT_EQ(text, c.text) << c.bytes;
  }
}

TEST(LoadTtcFace, FindsNotoCjkFacesByFullName) {
  require_installed(kNotoRegular);
  require_installed(kNotoBold);
  struct Case {
    const fs::path* file;
    const char* name;
    int face;
  };
  // As these cases expect, part of a full name is enough ("Mono CJK KR", "CJK JP Bold"), and the
  // face is its index in the collection.
  const Case cases[] = {
      {&kNotoRegular, "Noto Sans CJK TC", 3},  {&kNotoRegular, "Noto Sans CJK SC", 2},
      {&kNotoRegular, "Noto Sans CJK JP", 0},  {&kNotoRegular, "Noto Sans CJK KR", 1},
      {&kNotoRegular, "Mono CJK KR", 6},       {&kNotoBold, "Noto Sans CJK TC Bold", 3},
      {&kNotoBold, "Noto Sans CJK SC Bold", 2}, {&kNotoBold, "CJK JP Bold", 0},
  };
  for (const Case& c : cases) {
    const auto entry = load_ttc_face(*c.file, c.name);
    ASSERT_TRUE(entry) << c.name;
    EXPECT_EQ(entry->face, c.face) << c.name;
    // The entry spans the whole file and has the same data pointer load_font_file gives, not bytes
    // of its own.
    EXPECT_EQ(entry->size, fs::file_size(*c.file));
    EXPECT_EQ(entry->data, load_font_file(*c.file)->data);
    EXPECT_EQ(entry->scale, 1.0f);
  }
}

TEST(LoadTtcFace, NoneWhenNoFaceHasTheName) {
  require_installed(kNotoRegular);
  // The bold name in the regular file and a lowercased name both miss.
  for (const char* name : {"Hiragino Sans W3", "Noto Sans CJK TC Bold", "noto sans cjk tc"}) {
    EXPECT_FALSE(load_ttc_face(kNotoRegular, name)) << name;
  }
  // A missing file gives none even for the empty name, which picks face 0 of a readable
  // collection.
  EXPECT_FALSE(load_ttc_face("/nonexistent/font.ttc", ""));
}

TEST(LoadTtcFace, SingleFontIsFaceZeroWhateverTheName) {
  require_installed(kDejaVu);
  // DejaVu is not a collection, so any name, including one it lacks and the empty name, gives the
  // same entry as loading the file.
  for (const char* name : {"DejaVu Sans", "Noto Sans CJK TC", ""}) {
    const auto entry = load_ttc_face(kDejaVu, name);
    ASSERT_TRUE(entry) << name;
    EXPECT_EQ(*entry, *load_font_file(kDejaVu)) << name;
  }
}

TEST(FindTtcFace, DecodesNamesByPlatform) {
  const Collection c = sample_collection();
  struct Case {
    const char* name;
    std::optional<int> face;
  };
  // The empty name and "é" pick face 0, the first face whose full name holds them.
  const Case cases[] = {
      {"Win Ünï", 2},         // UTF-16, the odd last byte left out
      {"Win ÜnïX", std::nullopt},
      {"ABC😀", 1},            // unpaired surrogates left out, the pair joined
      {"Café Mac", 0},         // Macintosh bytes read as Latin-1
      {"é", 0},
      {"Caf\xE9", std::nullopt},  // the raw byte is not the character
      {"café mac", std::nullopt},  // case matters
      {"Family", std::nullopt},    // only full names count
      {"", 0},
  };
  // Read past the last name's odd byte would show here, since that byte ends the copy.
  const std::vector<unsigned char> data = exact(c.bytes);
  for (const Case& k : cases) EXPECT_EQ(find_ttc_face(data, k.name), k.face) << k.name;
}

TEST(FindTtcFace, DataThatIsNotACollectionIsFaceZero) {
  // Too short for a tag, a tag in the wrong case, and a single-font header: each is read as one
  // font, face 0.
  for (const std::string_view data : {std::string_view(""), std::string_view("tt"), std::string_view("ttcF....."),
                                       std::string_view("OTTO\0\0\0\0", 8)}) {
    EXPECT_EQ(find_ttc_face(as_bytes(data), "anything"), 0) << data;
  }
}

TEST(FindTtcFace, TruncatedAtEveryLengthGivesNone) {
  const std::string full = sample_collection().bytes;
  ASSERT_EQ(find_ttc_face(exact(full), "Win Ünï"), 2);
  for (std::size_t len = 0; len < full.size(); ++len) {
    // Below 4 bytes the "ttcf" tag is incomplete, so the data counts as a single font (face 0);
    // from 4 bytes on it is a cut-off collection and gives none.
    const std::optional<int> expected = len < 4 ? std::optional<int>(0) : std::nullopt;
    EXPECT_EQ(find_ttc_face(exact(std::string_view(full).substr(0, len)), "Win Ünï"), expected) << "length " << len;
  }
}

TEST(FindTtcFace, CorruptCountsOffsetsAndLengthsGiveNone) {
  const Collection base = sample_collection();
  const auto size = static_cast<std::uint32_t>(base.bytes.size());
  struct Case {
    const char* what;
    std::function<void(std::string&)> corrupt;
  };
  // (size - 12) / 4 offsets fit after the 12-byte header, so one more reaches past the end; size -
  // 4 leaves too little for a 12-byte directory and size - 2 for a 6-byte name header; face 2's
  // 15-byte full name set to 16 runs one byte past the data.
  const Case cases[] = {
      {"zero face count", [](std::string& b) { put32(b, 8, 0); }},
      {"face count one past the file", [&](std::string& b) { put32(b, 8, (size - 12) / 4 + 1); }},
      {"face count 0xFFFFFFFF", [](std::string& b) { put32(b, 8, 0xFFFFFFFF); }},
      {"face offset 0xFFFFFFFF", [&](std::string& b) { put32(b, base.face_offset[0], 0xFFFFFFFF); }},
      {"face offset near the end", [&](std::string& b) { put32(b, base.face_offset[0], size - 4); }},
      {"table count 0xFFFF", [&](std::string& b) { put16(b, base.table_count[0], 0xFFFF); }},
      {"name table offset 0xFFFFFFFF", [&](std::string& b) { put32(b, base.name_offset[0], 0xFFFFFFFF); }},
      {"name table offset near the end", [&](std::string& b) { put32(b, base.name_offset[1], size - 2); }},
      {"name count 0xFFFF", [&](std::string& b) { put16(b, base.name_count[0], 0xFFFF); }},
      {"storage offset 0xFFFF", [&](std::string& b) { put16(b, base.storage[1], 0xFFFF); }},
      {"string length 0xFFFF", [&](std::string& b) { put16(b, base.string_length[0], 0xFFFF); }},
      {"string offset 0xFFFF", [&](std::string& b) { put16(b, base.string_offset[2], 0xFFFF); }},
      {"string one byte too long", [&](std::string& b) { put16(b, base.string_length[2], 16); }},
  };
  // The unchanged bytes find face 2, so each none below comes from its one altered field.
  ASSERT_EQ(find_ttc_face(exact(base.bytes), "Win Ünï"), 2);
  for (const Case& c : cases) {
    // A fresh copy per case, so each case alters only one field.
    std::string bytes = base.bytes;
    c.corrupt(bytes);
    EXPECT_EQ(find_ttc_face(exact(bytes), "Win Ünï"), std::optional<int>()) << c.what;
  }
}

TEST(LoadFontFile, NoneForWhatCannotBeRead) {
  test::TempDir dir;
  test::write_file(dir / "empty.ttf", "");
  // A missing file, an empty file and a directory all give none.
  for (const fs::path& path : {dir / "missing.ttf", dir / "empty.ttf", dir.path()}) {
    EXPECT_FALSE(load_font_file(path)) << path;
  }
}

TEST(LoadFontFile, LoadsEachPathOnce) {
  test::TempDir dir;
  const std::string bytes("font\0data", 9);
  test::write_file(dir / "a.ttf", bytes);
  const auto first = load_font_file(dir / "a.ttf");
  ASSERT_TRUE(first);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(first->data), first->size), bytes);
  EXPECT_EQ(first->face, 0);
  EXPECT_EQ(first->scale, 1.0f);
  // The same path again gives the same data pointer and size.
  const auto second = load_font_file(dir / "a.ttf");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->data, first->data);
  EXPECT_EQ(second->size, first->size);
}

TEST(LoadFontFile, ReadsWhatCannotBeMapped) {
  // A pseudo-file reports no size, so it cannot be mapped and is read instead.
  const fs::path cmdline = "/proc/self/cmdline";
  const auto entry = load_font_file(cmdline);
  ASSERT_TRUE(entry);
  // The content read matches what a plain read of the file gives.
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(entry->data), entry->size), test::read_file(cmdline));
}

}  // namespace
}  // namespace orvane
