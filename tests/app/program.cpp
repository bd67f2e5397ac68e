#include "app/program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "show/settings.h"
#include "support/fake_arena.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace orvane::test {

std::string program_path() { return ORVANE_APP_PATH; }

std::vector<RowOnScreen> green_rows(const Image& img) {
  constexpr Pixel kGroupGreen{0x4A, 0xDE, 0x80};
  std::vector<RowOnScreen> rows;
  int x_bar = -1;
  for (int x = 0; x < img.width / 3 && x_bar < 0; ++x) {
    int run = 0;
    for (int y = 0; y < img.height; ++y) {
      run = img.at(x, y) == kGroupGreen ? run + 1 : 0;
      if (run >= 20) {
        x_bar = x;
        break;
      }
    }
  }
  if (x_bar < 0) return rows;
  int top = -1;
  for (int y = 0; y <= img.height; ++y) {
    const bool green = y < img.height && img.at(x_bar, y) == kGroupGreen;
    if (green && top < 0) top = y;
    if (!green && top >= 0) {
      if (y - top >= 20) {
        RowOnScreen row{x_bar, (top + y) / 2, x_bar};
        // The tint right of the bar, up to the row's right edge.
        const Pixel tint = img.at(x_bar + 5, row.middle);
        for (int x = img.width - 1; x > x_bar; --x) {
          if (img.at(x, row.middle) == tint) {
            row.right = x;
            break;
          }
        }
        rows.push_back(row);
      }
      top = -1;
    }
  }
  return rows;
}

Program::Program(const std::vector<std::string>& args,
                 const std::map<std::string, std::optional<std::string>>& env)
    : Program(program_path(), args, env) {}

Program::Program(const std::string& executable, const std::vector<std::string>& args,
                 const std::map<std::string, std::optional<std::string>>& env) {
  char name[] = "/tmp/orvane-stderr-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  stderr_path_ = name;

  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) vars[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  // The program's own update check goes to a closed port of this machine,
  // unless the test names another address: a test sends nothing beyond
  // 127.0.0.0/8, and the check fails at once.
  vars["ORVANE_UPDATE_URL"] = "https://127.0.0.1:1/update.txt";
  for (const auto& [key, value] : env) {
    if (value) {
      vars[key] = *value;
    } else {
      vars.erase(key);
    }
  }
  std::vector<std::string> env_text;
  for (const auto& [key, value] : vars) env_text.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string path = executable;
  std::vector<std::string> argv_text = {path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_text) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path_.c_str(), O_WRONLY | O_TRUNC, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

Program::~Program() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!stderr_path_.empty()) unlink(stderr_path_.c_str());
}

void Program::signal(int sig) const {
  if (pid_ > 0) kill(pid_, sig);
}

std::optional<int> Program::wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return -WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string Program::stderr_text() const {
  std::ifstream in(stderr_path_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool process_ends(pid_t pid, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // The state letter follows the name in parentheses: 'Z' once it ended.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string stat = ss.str();
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<RowOnScreen> playing_rows(const Image& img) {
  constexpr Pixel kWarn{0xF5, 0x4A, 0x21};
  for (int x = 0; x < img.width / 3; ++x) {
    std::vector<RowOnScreen> rows;
    int top = -1;
    for (int y = 0; y <= img.height; ++y) {
      const bool warn = y < img.height && img.at(x, y) == kWarn;
      if (warn && top < 0) top = y;
      if (!warn && top >= 0) {
        if (y - top >= 20 && y - top <= 60) rows.push_back(RowOnScreen{x, (top + y) / 2, x});
        top = -1;
      }
    }
    if (!rows.empty()) return rows;
  }
  return {};
}

Settings unsaved_show(const std::filesystem::path& project) {
  Show saved;
  Cue a = new_cue();
  a.id = "a";
  a.time = "00:00:01:00";
  saved.cues = {a};
  EXPECT_TRUE(save_project(project, saved).ok());
  Settings s = default_settings();
  s.cues = saved.cues;
  Cue b = new_cue();
  b.id = "b";
  b.time = "00:00:02:00";
  s.cues.push_back(b);
  s.project = project;
  s.savedHash = show_hash(saved);
  return s;
}

namespace {

std::string text_of_length(std::string_view piece, std::size_t length) {
  std::string out;
  while (out.size() < length) out += piece;
  out.resize(length);
  return out;
}

// From a row's right edge to a spot inside its note field: the delete, lock
// and skip slots with their spacing, the row's inner margin and outline, and
// 30 points into the field.
constexpr int kNoteFromRowRight = 4 + 2 + 26 + 6 + 32 + 6 + 32 + 6 + 30;
// From a row's left edge to the middle of its number field: the row's
// inner margin and outline, the colour dot, half the number slot.
constexpr int kNumberFromRowLeft = 11 + 28 + 6 + 22;

// The settings file of show `s` saved in the project `project_file`
// (written here), which the program knows as `project_name`.
std::string saved_project_settings(Settings s, const std::string& project_name,
                                   const std::filesystem::path& project_file) {
  EXPECT_TRUE(save_project(project_file, show_from_settings(s)).ok());
  s.project = path_from_utf8(project_name);
  s.savedHash = show_hash(s);
  Result<std::string> text = settings_to_json(s);
  EXPECT_TRUE(text.ok());
  return text.ok() ? *text : std::string();
}

// The picture of the window once it has settled; fails the test when there
// is none.
std::optional<Image> settled_picture(const std::string& display, const std::string& window) {
  std::string error;
  std::optional<Image> img =
      capture_settled_window(display, window, std::chrono::milliseconds(600), std::chrono::seconds(20), &error);
  EXPECT_TRUE(img) << error;
  return img;
}

// Whether the window is drawn: a draw list whose indices overflowed shows
// stretches of black (the theme itself draws none).
bool drawn_without_black(const Image& img) {
  int black = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      if (img.at(x, y) == Pixel{0, 0, 0}) ++black;
    }
  }
  return black * 100 < img.width * img.height;
}

}  // namespace

namespace {

// The fill of the input card's fields.
constexpr Pixel kFieldFill{0x1D, 0x20, 0x27};
// The fields of the input card's first row: the top and bottom of the
// device picker, below the top bar and the clock, and each field's left and
// right ends just inside their top edge, clear of their texts.
struct InputFields {
  int top = -1;
  int bottom = -1;
  std::vector<std::pair<int, int>> spans;
};

InputFields input_fields(const Image& img) {
  constexpr int kInsideDevicePicker = 45;
  InputFields f;
  for (int y = 150; y < img.height; ++y) {
    const bool fill = img.at(kInsideDevicePicker, y) == kFieldFill;
    if (fill && f.top < 0) f.top = y;
    if (!fill && f.top >= 0) {
      f.bottom = y;
      break;
    }
  }
  if (f.top < 0 || f.bottom < 0) return f;
  int start = -1;
  for (int x = 0; x <= img.width; ++x) {
    const bool fill = x < img.width && img.at(x, f.top + 2) == kFieldFill;
    if (fill && start < 0) start = x;
    if (!fill && start >= 0) {
      if (x - start >= 20) f.spans.emplace_back(start, x);
      start = -1;
    }
  }
  return f;
}

}  // namespace

bool choose_second_channel(const std::string& display, const std::string& window) {
  using namespace std::chrono_literals;
  const std::optional<Image> img = settled_picture(display, window);
  if (!img) return false;
  const InputFields f = input_fields(*img);
  if (f.bottom < 0 || f.spans.size() < 3) return false;
  const int x = (f.spans[2].first + f.spans[2].second) / 2;
  const int middle = (f.top + f.bottom) / 2;
  if (!click_in_window(display, window, x, middle)) return false;
  if (!capture_changed_window(display, window, *img, 500, 300ms, 20s, nullptr)) return false;
  // The list opens below the picker, one field's height an entry, the
  // first below a gap.
  constexpr int kSecondEntryBelow = 54;
  return click_in_window(display, window, x - 10, middle + kSecondEntryBelow);
}

std::optional<PickerPlace> device_picker_place(const Image& img) {
  const InputFields f = input_fields(img);
  if (f.bottom < 0 || f.spans.empty()) return std::nullopt;
  return PickerPlace{f.spans[0].first, f.top, f.spans[0].second - f.spans[0].first, f.bottom - f.top};
}

LongTextShow long_text_show() {
  return LongTextShow{text_of_length("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ", 40'000),
                      text_of_length("1234567890", 40'000), text_of_length("Deck of the evening ", 40'000),
                      text_of_length("arena-", 40'000)};
}

std::string long_text_settings(const LongTextShow& show, std::uint16_t rest_port) {
  Settings s = default_settings();
  s.lang = "en";
  s.showLog = true;
  s.host = show.host;
  s.opts.restPort = rest_port;
  Cue c = new_cue();
  c.id = "long";
  c.num = show.number;
  c.time = "00:00:10:00";
  c.color = 4;
  c.deckName = show.deck;
  c.label = show.note;
  s.cues.push_back(c);
  Result<std::string> text = settings_to_json(s);
  EXPECT_TRUE(text.ok());
  return text.ok() ? *text : std::string();
}

std::string long_text_composition(const LongTextShow& show) {
  FakeComposition composition;
  composition.decks = {FakeDeck{show.deck, true}, FakeDeck{"Encore", false}};
  return composition.to_json();
}

void walk_long_texts(Program& program, const std::string& display, const std::string& window,
                     const std::filesystem::path& pictures, const std::string& prefix, bool keep_all) {
  using namespace std::chrono_literals;
  int step = 0;
  // The program runs and draws its window whole.
  auto still_whole = [&](const char* what) {
    ++step;
    const std::optional<Image> img = settled_picture(display, window);
    EXPECT_FALSE(program.wait(0ms).has_value()) << "the program ended after: " << what << "\n"
                                                 << program.stderr_text();
    if (!img) return;
    const bool whole = drawn_without_black(*img);
    if (!whole || keep_all) img->save_png((pictures / (prefix + "-" + std::to_string(step) + ".png")).string());
    EXPECT_TRUE(whole) << "stretches of black after: " << what;
  };
  auto type_at_end = [&](int x, int y) {
    ASSERT_TRUE(click_in_window(display, window, x, y));
    const std::optional<Image> clicked = settled_picture(display, window);
    ASSERT_TRUE(clicked);
    // Ctrl+End in the very frame the field takes the keys does nothing:
    // again until the field shows its end.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    std::optional<Image> at_end;
    do {
      ASSERT_TRUE(press_keys(display, {"ctrl+End"}));
      at_end = capture_changed_window(display, window, *clicked, 100, 600ms, 5s, nullptr);
    } while (!at_end && std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(at_end) << "the field did not show its end";
    ASSERT_TRUE(type_text(display, "Z"));
    ASSERT_TRUE(press_keys(display, {"Return"}));
  };

  const std::optional<Image> first = settled_picture(display, window);
  ASSERT_TRUE(first);
  const std::vector<RowOnScreen> rows = green_rows(*first);
  if (rows.size() != 1) first->save_png((pictures / (prefix + "-rows.png")).string());
  ASSERT_EQ(rows.size(), 1u) << "the cue's row, found by its green bar";
  const RowOnScreen row = rows[0];
  const int note_x = row.right - kNoteFromRowRight;

  ASSERT_TRUE(move_pointer_in_window(display, window, note_x, row.middle));
  still_whole("the pointer rested on the note");
  ASSERT_NO_FATAL_FAILURE(type_at_end(note_x, row.middle));
  still_whole("a character typed at the end of the note");
  ASSERT_NO_FATAL_FAILURE(type_at_end(row.left + kNumberFromRowLeft, row.middle));
  still_whole("a character typed at the end of the cue number");
  ASSERT_TRUE(click_in_window(display, window, row.left + kDeckFromRowLeft, row.middle));
  still_whole("the deck list opened");
  ASSERT_TRUE(press_keys(display, {"Escape"}));
  still_whole("the deck list closed");
}

void select_field_text(const std::string& display, const std::string& window, int x, int y, bool tapped,
                       std::optional<Image>& shot) {
  // The fill of selected text, in a row drawn as it is and in a dimmed one.
  constexpr Pixel kSelectionFill{0x2B, 0x5D, 0x4C};
  constexpr Pixel kDimmedSelectionFill{0x29, 0x53, 0x46};
  std::string error;
  // A click puts the field in edit, Ctrl+A selects its text. The caret need
  // not show at once (it blinks by the frames' clock), and Ctrl+A in the
  // very frame the field takes the keys does nothing: Ctrl+A again until the
  // text shows selected (once more over a selected text keeps it so).
  ASSERT_TRUE(click_in_window(display, window, x, y));
  auto selected = [&](const Image& img) {
    int fill = 0;
    for (int row = y - 8; row <= y + 8; ++row) {
      for (int dx = -30; dx < 30; ++dx) {
        const Pixel p = img.at(x + dx, row);
        fill += p == kSelectionFill || p == kDimmedSelectionFill ? 1 : 0;
      }
    }
    return fill >= 100;
  };
  const auto select_by = std::chrono::steady_clock::now() + kDrawn;
  do {
    ASSERT_TRUE(tapped ? tap_keys(display, {"ctrl+a"}) : press_keys(display, {"ctrl+a"}));
    shot = capture_window_when(display, window, selected, std::chrono::seconds(1), &error);
  } while (!shot && std::chrono::steady_clock::now() < select_by);
  ASSERT_TRUE(shot) << "the field's text was not selected: " << error;
}

void type_into_field(const std::string& display, const std::string& window, int x, int y, const std::string& text,
                     bool tapped) {
  std::optional<Image> shot;
  ASSERT_NO_FATAL_FAILURE(select_field_text(display, window, x, y, tapped, shot));
  ASSERT_TRUE(type_text(display, text));
  std::string error;
  shot = capture_changed_window(display, window, *shot, 1, std::chrono::seconds(1), kDrawn, &error);
  ASSERT_TRUE(shot) << "the typed text was not drawn: " << error;
}

namespace {

// The pixels of `colour` where the top bar shows the project's mark, right
// of its name.
int mark_pixels(const Image& img, Pixel colour) {
  int n = 0;
  for (int y = 20; y < 48; ++y) {
    for (int x = 190; x < 420; ++x) n += img.at(x, y) == colour ? 1 : 0;
  }
  return n;
}
constexpr Pixel kSavedMark{0x4A, 0xDE, 0x80};
constexpr Pixel kUnsavedMark{0xFB, 0xBF, 0x24};

}  // namespace

bool shows_saved(const Image& img) { return mark_pixels(img, kSavedMark) >= 6 && mark_pixels(img, kUnsavedMark) == 0; }
bool shows_unsaved(const Image& img) {
  return mark_pixels(img, kUnsavedMark) > 20 && mark_pixels(img, kSavedMark) == 0;
}

void expect_long_texts_kept(const LongTextShow& show, const std::string& before, const std::string& after) {
  Result<Settings, json::Error> was = settings_from_json(before);
  Result<Settings, json::Error> is = settings_from_json(after);
  ASSERT_TRUE(was.ok() && is.ok());
  ASSERT_EQ(is->cues.size(), 1u);
  const Cue& cue = is->cues[0];
  // Compared by size and ends: the texts are too long to print.
  auto ending = [](const std::string& t) { return t.substr(t.size() < 8 ? 0 : t.size() - 8); };
  EXPECT_TRUE(cue.label == show.note + "Z") << cue.label.size() << " bytes, ending in " << ending(cue.label);
  EXPECT_TRUE(cue.num == show.number + "Z") << cue.num.size() << " bytes, ending in " << ending(cue.num);
  EXPECT_TRUE(cue.deckName == show.deck) << cue.deckName.size() << " bytes";
  EXPECT_TRUE(is->host == show.host) << is->host.size() << " bytes";
  // Everything else of the show as it was.
  Settings expected = *was;
  expected.cues[0].label = cue.label;
  expected.cues[0].num = cue.num;
  EXPECT_EQ(show_hash(expected), show_hash(*is)) << "the show (its cues, address, port, options) changed";
}

std::string every_kind_of_character() {
  return std::string("Intro 🎆 Drop, 👩‍👩‍👧 𠮷田 e\u0301te\u0301 שלום ") + '\0' + " end";
}

std::string every_kind_of_character_settings(const std::string& project_name,
                                             const std::filesystem::path& project_file) {
  Settings s = default_settings();
  s.lang = "en";
  s.opts.restPort = 1;
  Cue c = new_cue();
  c.id = "note";
  c.time = "00:00:10:00";
  c.color = 4;
  c.label = every_kind_of_character();
  s.cues.push_back(c);
  return saved_project_settings(s, project_name, project_file);
}

void edit_note_and_save(const std::string& display, const std::string& window,
                        const std::filesystem::path& project_file, const std::string& typed,
                        const std::filesystem::path& picture) {
  using namespace std::chrono_literals;
  const std::optional<Image> first = settled_picture(display, window);
  ASSERT_TRUE(first);
  const std::vector<RowOnScreen> rows = green_rows(*first);
  if (rows.size() != 1) first->save_png(picture.string());
  ASSERT_EQ(rows.size(), 1u) << "the cue's row, found by its green bar";
  const CharacterKeys keys(display, typed);
  ASSERT_TRUE(keys.ok()) << "no spare keys for the characters typed";
  ASSERT_TRUE(click_in_window(display, window, rows[0].right - kNoteFromRowRight, rows[0].middle));
  ASSERT_TRUE(settled_picture(display, window));
  // End in the very frame the field takes the keys does nothing: pressed
  // again once that frame is drawn (a second End changes nothing).
  ASSERT_TRUE(press_keys(display, {"End"}));
  ASSERT_TRUE(settled_picture(display, window));
  ASSERT_TRUE(press_keys(display, {"End"}));
  const std::optional<Image> at_end = settled_picture(display, window);
  ASSERT_TRUE(at_end);
  ASSERT_TRUE(type_text(display, typed));
  ASSERT_TRUE(capture_changed_window(display, window, *at_end, 20, 600ms, 5s, nullptr)) << "the typed text was not drawn";
  ASSERT_TRUE(press_keys(display, {"Return"}));
  if (const std::optional<Image> typed_in = settled_picture(display, window)) typed_in->save_png(picture.string());
  ASSERT_TRUE(press_keys(display, {"ctrl+s"}));
  const std::string expected = every_kind_of_character() + typed;
  const auto saved_by = std::chrono::steady_clock::now() + 60s;
  auto saved = [&] {
    auto project = load_project(project_file);
    return project.ok() && project->cues.size() == 1 && project->cues[0].label == expected;
  };
  while (!saved() && std::chrono::steady_clock::now() < saved_by) std::this_thread::sleep_for(20ms);
  auto project = load_project(project_file);
  ASSERT_TRUE(project.ok());
  ASSERT_EQ(project->cues.size(), 1u);
  EXPECT_EQ(project->cues[0].label, expected) << "the saved note";
}

Settings two_cue_show() {
  Settings s = default_settings();
  s.lang = "en";
  s.opts.restPort = 1;
  for (const auto& [id, time] : {std::pair{"a", "00:00:10:00"}, std::pair{"b", "00:00:20:00"}}) {
    Cue c = new_cue();
    c.id = id;
    c.time = time;
    c.color = 4;
    s.cues.push_back(c);
  }
  return s;
}

std::size_t count_sent(const FakeArena& arena, const std::string& address) {
  std::size_t n = 0;
  for (const OscDatagram& d : arena.datagrams()) n += d.address() == address ? 1 : 0;
  return n;
}

std::string show_settings(std::uint16_t port, const std::string& lang, const std::string& opts,
                          const std::vector<std::string>& cues) {
  std::ostringstream s;
  s << "{\n  \"lang\": \"" << lang << "\",\n  \"host\": \"127.0.0.1\",\n  \"port\": " << port
    << ",\n  \"fps\": \"25\",\n  \"opts\": " << opts << ",\n  \"cues\": [\n";
  for (std::size_t i = 0; i < cues.size(); ++i) s << "    " << cues[i] << (i + 1 < cues.size() ? ",\n" : "\n");
  s << "  ]\n}\n";
  return s.str();
}

std::string cue_ids_in(const std::filesystem::path& settings) {
  std::string ids;
  const std::string text = read_file(settings);
  for (std::size_t at = text.find("\"id\": \""); at != std::string::npos; at = text.find("\"id\": \"", at + 1)) {
    const std::size_t begin = at + 7;
    ids += text.substr(begin, text.find('"', begin) - begin) + " ";
  }
  return ids;
}

std::vector<std::string> import_show_cues() {
  return {R"({"id": "a", "num": "1", "time": "00:00:05:00", "column": 1, "label": "A"})",
          R"({"id": "b", "num": "2", "time": "00:00:10:00", "column": 2, "label": "B"})",
          R"({"id": "p", "num": "3", "time": "00:00:11:00", "action": "clip", "layer": 3, "column": 6, "label": "P"})",
          R"({"id": "c", "num": "4", "time": "00:01:00:00", "column": 3, "label": "C"})"};
}

void write_cue_file(const std::filesystem::path& file, const std::vector<std::string>& cues) {
  std::string text = "[\n";
  for (std::size_t i = 0; i < cues.size(); ++i) text += "  " + cues[i] + (i + 1 < cues.size() ? ",\n" : "\n");
  write_file(file, text + "]\n");
}

std::vector<std::string> clearing_loss_cues() {
  return {R"({"id": "a", "num": "1", "time": "00:00:00:10", "column": 1, "label": "A"})",
          R"({"id": "p", "num": "2", "time": "00:00:00:15", "action": "clip", "layer": 2, "column": 4, "label": "P"})"};
}

std::string two_cue_settings() {
  Result<std::string> text = settings_to_json(two_cue_show());
  EXPECT_TRUE(text.ok());
  return text.ok() ? *text : std::string();
}

namespace {

// What the walks through the real window share: the pictures kept where a
// step fails, and the settings file as the program saves it.
struct Walk {
  const std::string& display;
  const std::string& window;
  const std::filesystem::path& settings;
  const std::filesystem::path& pictures;
  const std::string& prefix;

  // The window's picture, kept as `prefix`-`step`.png.
  void keep_picture(const std::string& step) const {
    if (const std::optional<Image> shot = capture_window(display, window, nullptr)) {
      shot->save_png((pictures / (prefix + "-" + step + ".png")).string());
    }
  }

  // The settings file once it holds what `done` looks for, or as it is when
  // it has not in time.
  Settings settings_when(const std::function<bool(const Settings&)>& done) const {
    using namespace std::chrono_literals;
    Settings last;
    const auto deadline = std::chrono::steady_clock::now() + kDrawn;
    do {
      if (auto read = settings_from_json(read_file(settings)); read.ok()) {
        last = *read;
        if (done(last)) break;
      }
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return last;
  }
};

// The cue `id` of `s`; none when it has none.
const Cue* cue_in(const Settings& s, std::string_view id) {
  for (const Cue& c : s.cues) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

}  // namespace

void walk_input_order(const std::string& display, const std::string& window, const std::filesystem::path& settings,
                      const std::filesystem::path& pictures, const std::string& prefix) {
  using namespace std::chrono_literals;
  std::string error;
  auto two_rows = [](const Image& img) { return green_rows(img).size() == 2; };
  const std::optional<Image> first = capture_settled_window(display, window, 600ms, kDrawn, &error, two_rows);
  ASSERT_TRUE(first) << "the two rows were not drawn: " << error;
  const std::vector<RowOnScreen> rows = green_rows(*first);
  const Walk walk{display, window, settings, pictures, prefix};

  // 1. Typed fast, then at once a click into the other note.
  ASSERT_TRUE(quick_steps(display, window,
                          {{QuickStep::Kind::Click, rows[1].right - kNoteFromRowRight, rows[1].middle, {}},
                           {QuickStep::Kind::Type, 0, 0, "abcdefgh"},
                           {QuickStep::Kind::Click, rows[0].right - kNoteFromRowRight, rows[0].middle, {}},
                           {QuickStep::Kind::Type, 0, 0, "xyz"},
                           {QuickStep::Kind::Keys, 0, 0, "Return"}},
                          2));
  Settings s = walk.settings_when([&](const Settings& s) {
    const Cue* a = cue_in(s, "a");
    return a && a->label.ends_with("xyz");
  });
  ASSERT_TRUE(cue_in(s, "a") && cue_in(s, "b"));
  EXPECT_EQ(cue_in(s, "a")->label, "xyz");
  EXPECT_EQ(cue_in(s, "b")->label, "abcdefgh");
  if (testing::Test::HasFailure()) walk.keep_picture("notes");

  // 2. A time that moves a's row below b's, then a's skip button where the
  // row was.
  ASSERT_NO_FATAL_FAILURE(
      type_into_field(display, window, rows[0].left + kTimeFieldFromRowEdge, rows[0].middle, "00:00:30:00"));
  ASSERT_TRUE(click_in_window(display, window, rows[0].right - kSkipFromRowRight, rows[0].middle));
  s = walk.settings_when([&](const Settings& s) {
    const Cue* a = cue_in(s, "a");
    const Cue* b = cue_in(s, "b");
    return a && b && a->time == "00:00:30:00" && (a->skip || b->skip);
  });
  ASSERT_TRUE(cue_in(s, "a") && cue_in(s, "b"));
  EXPECT_EQ(cue_in(s, "a")->time, "00:00:30:00");
  EXPECT_TRUE(cue_in(s, "a")->skip) << "the row clicked is skipped";
  EXPECT_FALSE(cue_in(s, "b")->skip) << "the row that took its place is not";
  if (testing::Test::HasFailure()) {
    walk.keep_picture("skip");
    return;
  }

  // 3. A time that moves b's row (now the first) below a's, then b's × where
  // the row was: the question asks about b, Return answers it.
  ASSERT_NO_FATAL_FAILURE(
      type_into_field(display, window, rows[0].left + kTimeFieldFromRowEdge, rows[0].middle, "00:00:40:00"));
  ASSERT_TRUE(click_in_window(display, window, rows[0].right - kDeleteFromRowRight, rows[0].middle));
  ASSERT_TRUE(capture_settled_window(display, window, 600ms, kDrawn, &error)) << error;
  ASSERT_TRUE(press_keys(display, {"Return"}));
  s = walk.settings_when([](const Settings& s) { return s.cues.size() == 1; });
  EXPECT_EQ(s.cues.size(), 1u) << "one cue deleted";
  if (const Cue* a = cue_in(s, "a")) {
    EXPECT_EQ(a->label, "xyz");
    EXPECT_TRUE(a->skip);
  } else {
    ADD_FAILURE() << "a was deleted in place of b";
  }
  if (testing::Test::HasFailure()) walk.keep_picture("delete");
}

std::string three_cue_settings(const std::string& project_name, const std::filesystem::path& project_file) {
  Settings s = default_settings();
  s.lang = "zh";
  s.opts.restPort = 1;
  for (const auto& [id, time] :
       {std::pair{"a", "00:00:10:00"}, std::pair{"b", "00:00:20:00"}, std::pair{"c", "00:00:30:00"}}) {
    Cue c = new_cue();
    c.id = id;
    c.time = time;
    c.color = 4;
    s.cues.push_back(c);
  }
  s.cues[0].num = "1";
  s.cues[0].label = "first";
  s.cues[2].label = "x\ty";
  return saved_project_settings(s, project_name, project_file);
}

void walk_every_key_counts(const std::string& display, const std::string& window,
                           const std::filesystem::path& settings, const std::filesystem::path& project_file,
                           const std::filesystem::path& pictures, const std::string& prefix) {
  using namespace std::chrono_literals;
  std::string error;
  auto three_rows = [](const Image& img) { return green_rows(img).size() == 3; };
  const std::optional<Image> first = capture_settled_window(display, window, 600ms, kDrawn, &error, three_rows);
  ASSERT_TRUE(first) << "the three rows were not drawn: " << error;
  const std::vector<RowOnScreen> rows = green_rows(*first);
  const CharacterKeys keys(display, "龘齉");
  ASSERT_TRUE(keys.ok()) << "no spare key for the character typed";
  const Walk walk{display, window, settings, pictures, prefix};
  auto note_of = [&](std::size_t row) {
    return QuickStep{QuickStep::Kind::Click, rows[row].right - kNoteFromRowRight, rows[row].middle, {}};
  };
  auto keys_of = [](const char* names) { return QuickStep{QuickStep::Kind::Keys, 0, 0, names}; };
  auto typed = [](const char* letters) { return QuickStep{QuickStep::Kind::Type, 0, 0, letters}; };
  // The steps, then a letter typed into b's note; the settings once b's note
  // holds every letter so far.
  std::string told;
  auto take = [&](std::vector<QuickStep> steps, const char* letter) {
    told += letter;
    for (const QuickStep& step : {note_of(1), keys_of("End"), typed(letter), keys_of("Return")}) steps.push_back(step);
    EXPECT_TRUE(quick_steps(display, window, steps, 2));
    return walk.settings_when([&](const Settings& s) { return cue_in(s, "b") && cue_in(s, "b")->label == told; });
  };

  // 1. Ctrl+Z in the frame after Enter, which come while the program draws
  // a character new to it.
  Settings s = take({note_of(0), keys_of("End U9F98 Return ctrl+z")}, "p");
  ASSERT_TRUE(cue_in(s, "a") && cue_in(s, "b"));
  EXPECT_EQ(cue_in(s, "b")->label, told) << "b's note typed after the step";
  EXPECT_EQ(cue_in(s, "a")->label, "first") << "undone";
  if (testing::Test::HasFailure()) {
    walk.keep_picture("undo");
    return;
  }

  // 2. Typing goes on after Ctrl+S.
  s = take({note_of(0), keys_of("End"), typed("abc"), keys_of("ctrl+s"), typed("def"), keys_of("Return")}, "q");
  ASSERT_TRUE(cue_in(s, "a"));
  EXPECT_EQ(cue_in(s, "a")->label, "firstabcdef");
  const Result<Show> saved = load_project(project_file);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->cues.at(0).label, "firstabc") << "in the project file";
  if (testing::Test::HasFailure()) {
    walk.keep_picture("save");
    return;
  }

  // 3. Undo in a note entered again, whose control character the edit
  // before deleted.
  s = take({note_of(2), keys_of("End Left BackSpace Return"), note_of(2),
            keys_of("ctrl+z ctrl+z ctrl+z ctrl+z ctrl+z ctrl+z Return")},
           "r");
  ASSERT_TRUE(cue_in(s, "c"));
  EXPECT_EQ(cue_in(s, "c")->label, "xy");
  if (testing::Test::HasFailure()) {
    walk.keep_picture("control");
    return;
  }

  // 4. A note edit that ends as it began, and one Ctrl+Z.
  s = take({QuickStep{QuickStep::Kind::Click, rows[0].left + kNumberFromRowLeft, rows[0].middle, {}},
            keys_of("ctrl+a"), typed("7"), keys_of("Return"), note_of(2), keys_of("End"), typed("z"),
            keys_of("Escape ctrl+z")},
           "s");
  ASSERT_TRUE(cue_in(s, "a") && cue_in(s, "c"));
  EXPECT_EQ(cue_in(s, "a")->num, "1") << "the number typed is undone";
  EXPECT_EQ(cue_in(s, "c")->label, "xy");
  if (testing::Test::HasFailure()) {
    walk.keep_picture("no-step");
    return;
  }

  // 5. Where the dialog shows Delete, found once it is shown and closed
  // again: the only place drawn in its colour, as the backdrop darkens the
  // rest of the window. Then, while the program draws another character new
  // to it, the × and at once a click there.
  const int cross_x = rows[0].right - kDeleteFromRowRight;
  ASSERT_TRUE(click_in_window(display, window, cross_x, rows[0].middle));
  const std::optional<Image> asked = capture_settled_window(display, window, 600ms, kDrawn, &error);
  ASSERT_TRUE(asked) << error;
  constexpr Pixel kDanger{0xF8, 0x71, 0x71};
  int left = asked->width, top = asked->height, right = -1, bottom = -1;
  for (int y = 0; y < asked->height; ++y) {
    for (int x = 0; x < asked->width; ++x) {
      if (asked->at(x, y) != kDanger) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) asked->save_png((pictures / (prefix + "-dialog.png")).string());
  ASSERT_GE(right, 0) << "no Delete button in the dialog";
  ASSERT_TRUE(press_keys(display, {"Escape"}));
  ASSERT_TRUE(capture_changed_window(display, window, *asked, 100, 600ms, kDrawn, &error)) << error;
  ASSERT_TRUE(quick_steps(display, window,
                          {note_of(2), keys_of("End U9F49"), {QuickStep::Kind::Click, cross_x, rows[0].middle, {}},
                           {QuickStep::Kind::Click, (left + right) / 2, (top + bottom) / 2, {}}},
                          2));
  s = walk.settings_when([&](const Settings& s) { return !cue_in(s, "a"); });
  EXPECT_FALSE(cue_in(s, "a")) << "a is deleted";
  EXPECT_EQ(s.cues.size(), 2u);
  if (testing::Test::HasFailure()) walk.keep_picture("delete");
}

}  // namespace orvane::test
