#pragma once

// Runs the real program as a child process for the end-to-end tests.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/screen_capture.h"

namespace orvane {
struct Settings;  // show/settings.h (not included: X11's users include this header)
}  // namespace orvane

namespace orvane::test {

struct Image;      // support/screen_capture.h
class FakeArena;   // support/fake_arena.h

// The program built beside the tests; empty in builds without it.
std::string program_path();

class Program {
 public:
  // Starts the program with `args`; `env` entries replace (or, with an empty
  // optional, remove) variables of this process's environment, in which the
  // update check's address (ORVANE_UPDATE_URL) is a closed port of this
  // machine. Standard error goes to a file read by stderr_text().
  Program(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env);
  // The same with another executable than the program (such as wine).
  Program(const std::string& executable, const std::vector<std::string>& args,
          const std::map<std::string, std::optional<std::string>>& env);
  ~Program();  // kills and reaps a program still running
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int sig) const;
  // The exit status, or none when it did not end in time (-signal when killed).
  std::optional<int> wait(std::chrono::milliseconds timeout);
  std::string stderr_text() const;

 private:
  pid_t pid_ = -1;
  std::string stderr_path_;
};

// How long a test waits for the program's window to appear: it appears
// within seconds; the rest is room for a loaded machine and sanitizers.
inline constexpr std::chrono::milliseconds kWindowAppears{60000};

// How long a test waits for the window to draw what it awaits: a frame comes
// within a second; the rest is room for a loaded machine.
inline constexpr std::chrono::milliseconds kDrawn{60000};

// The colour of the window's panels, where nothing is drawn on them.
inline constexpr Pixel kPanel{0x0E, 0x0F, 0x12};

// How long a test waits for SIGTERM to end the program. On a quiet machine it
// ends within a second; the rest is room for a loaded one (every program
// test runs in parallel) and sanitizers. A program that waits on something
// (a FIFO, a stalled read) does not end at all.
inline constexpr std::chrono::milliseconds kSigtermEnd{5000};

// Waits up to `wait` for the process `pid`, one that is not a child of this
// one, to end: true once it is gone, or has ended and waits to be reaped.
bool process_ends(pid_t pid, std::chrono::milliseconds wait);

// A row of the cue table in a picture of the window, found by its group
// colour (green, #4ADE80): the bar 4 points wide at its left edge (`left`),
// its vertical middle, and the last column of its tinted background
// (`right`).
struct RowOnScreen {
  int left = 0;
  int middle = 0;
  int right = 0;
};
// The green rows, top to bottom.
std::vector<RowOnScreen> green_rows(const Image& img);

// The settings of a show with unsaved changes: two cues, in the project
// `project`, whose file (written here) holds the first only.
Settings unsaved_show(const std::filesystem::path& project);

// From a row's left edge to the middle of its time field: the row's inner
// margin and outline, the colour dot, number and ▶ slots with their spacing,
// half the time slot.
inline constexpr int kTimeFieldFromRowEdge = 11 + 28 + 6 + 44 + 6 + 30 + 6 + 52;
// From a row's left edge to the middle of its fade-in field (a play-clip
// cue, without the LTC column).
inline constexpr int kFadeInFromRowEdge = 806;
// From a row's left edge to the middle of its deck cell: the row's inner
// margin and outline, the colour dot, the number, ▶, time, stopwatch and
// action slots with their spacing (without the LTC column).
inline constexpr int kDeckFromRowLeft = 11 + 28 + 6 + 44 + 6 + 30 + 6 + 104 + 6 + 32 + 6 + 124 + 6 + 76;
// From a row's left edge to its layer cell (without the LTC column).
inline constexpr int kLayerFromRowEdge = 581;
// From a row's right edge to the middle of its skip and delete buttons.
inline constexpr int kSkipFromRowRight = 4 + 2 + 26 + 6 + 32 + 6 + 16;
inline constexpr int kDeleteFromRowRight = 4 + 2 + 13;
// From a row's middle to the next row's.
inline constexpr int kRowPitch = 42;

// The playing rows in a picture of the window, top to bottom, found by their
// bar in the warning colour (#F54A21) at their left edge; `right` is `left`.
std::vector<RowOnScreen> playing_rows(const Image& img);

// Where the Traditional Chinese window of 1240 × 840 draws the cue
// toolbar's "匯入" (Import) button, and a point of the cue table below the
// rows of a short show.
inline constexpr int kImportButton[2] = {1125, 285};
// The same button in the English window, "Import".
inline constexpr int kImportButtonEnglish[2] = {1099, 285};
inline constexpr int kBelowRows[2] = {600, 650};
// Where the window of 1240 × 840 draws the Auto trigger switch.
inline constexpr int kAutoTriggerSwitch[2] = {1195, 116};

// ---- shows run by the Linux program's tests and the Windows program's
// under wine while the timecode rolls

// How many datagrams to `address` reached the fake Arena.
std::size_t count_sent(const FakeArena& arena, const std::string& address);

// Whether `done` came true within `wait`, asked every 50 ms.
template <class F>
bool before_long(std::chrono::milliseconds wait, F done) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A settings file at 25 fps sending to 127.0.0.1:`port`, in `lang`, with
// `opts` (a JSON object) and `cues` (JSON objects).
std::string show_settings(std::uint16_t port, const std::string& lang, const std::string& opts,
                          const std::vector<std::string>& cues);
// The ids of the cues in a settings file, each followed by a space.
std::string cue_ids_in(const std::filesystem::path& settings);

// Columns at 5 s (1) and 10 s (2), clip slot 6 of layer 3 at 11 s, a column
// at 1 min; a clear before every column switch. Its cue file (an export of
// the show) is written to `file`. The clip's connect, sent once the scene
// at 10 s plays.
std::vector<std::string> import_show_cues();
inline constexpr const char* kImportShowOptions = R"({"deckDelayMs": 0, "clearBeforeSwitch": true})";
void write_cue_file(const std::filesystem::path& file, const std::vector<std::string>& cues);
inline constexpr const char* kImportShowClip = "/composition/layers/3/clips/6/connect";

// Column 1 at 00:00:00:10, clip slot 4 of layer 2 at 00:00:00:15; a loss
// after 300 ms clears all, the return re-fires.
std::vector<std::string> clearing_loss_cues();
inline constexpr const char* kClearingLossOptions =
    R"({"deckDelayMs": 0, "lossTimeoutMs": 300, "lossAction": "clearAll", "recoverAction": "refire"})";
inline constexpr const char* kClearingLossClip = "/composition/layers/2/clips/4/connect";

// Types `text` in place of the text of the field at (x, y) of the window,
// without leaving it: a click, Ctrl+A until the text shows selected, the
// text, until it is drawn. The keys are held as a finger holds them, or
// `tapped` quicker than a frame.
void type_into_field(const std::string& display, const std::string& window, int x, int y, const std::string& text,
                     bool tapped = false);
// Its first part alone: the click and Ctrl+A until the text shows selected,
// with the picture that shows it in `shot`. For a window that never settles
// (running timecode), where the typed text is checked otherwise.
void select_field_text(const std::string& display, const std::string& window, int x, int y, bool tapped,
                       std::optional<Image>& shot);

// The top bar's mark of a project in a picture of the window: "Saved" in
// green, or "● Unsaved" in amber.
bool shows_saved(const Image& img);
bool shows_unsaved(const Image& img);

// ---- the input card

// Chooses LTC 1's second channel in the window, its first being chosen: a
// click on the channel picker (the third field of the input card's first
// row, after the device picker and its refresh button), found in a picture
// of the window, then on the picker's second entry once the list shows.
// False when the picker is not found or the list does not show.
bool choose_second_channel(const std::string& display, const std::string& window);
// LTC 1's device picker, closed, in a picture of the window: its top left
// corner and size; none when it is not found.
struct PickerPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
std::optional<PickerPlace> device_picker_place(const Image& img);

// ---- a show of texts far longer than anything the window shows, walked
// through by the Linux program's tests and the Windows program's under wine

// A note of pasted prose, a cue number, a deck name and an Arena address,
// 40,000 characters each.
struct LongTextShow {
  std::string note;
  std::string number;
  std::string deck;
  std::string host;
};
LongTextShow long_text_show();
// The settings file of one green cue holding them, the deck names read from
// a fake Arena's `rest_port`.
std::string long_text_settings(const LongTextShow& show, std::uint16_t rest_port);
// The fake Arena's composition: the long deck name and a short one.
std::string long_text_composition(const LongTextShow& show);
// Hovers the note, clicks into it, types "Z" at its end and presses Enter,
// does the same in the cue number, opens the deck list; after each step the
// program still runs and its window is drawn (no stretch of black where the
// cue table is). The pictures that fail, or with `keep_all` every step's, are
// kept in `pictures` with `prefix`.
void walk_long_texts(Program& program, const std::string& display, const std::string& window,
                     const std::filesystem::path& pictures, const std::string& prefix, bool keep_all = false);
// The settings file the program left: the note and the number each with the
// "Z" typed at their end, and nothing else of the show changed.
void expect_long_texts_kept(const LongTextShow& show, const std::string& before, const std::string& after);

// ---- a note of every kind of character, edited and saved in the real
// window, by the Linux program's tests and the Windows program's under wine

// Characters past U+FFFF (an emoji, a ZWJ sequence, an extension B
// ideograph), combining marks, right-to-left text and a NUL.
std::string every_kind_of_character();
// The settings file of one green cue whose note is that text, in the saved
// project `project_file` (written here) that the program knows as
// `project_name` (its own name for the same file).
std::string every_kind_of_character_settings(const std::string& project_name,
                                             const std::filesystem::path& project_file);
// Clicks into the note, types `typed` at its end, presses Enter, then
// Ctrl+S; done once `project_file` holds the note with `typed` added (failed
// when it does not in time). A picture of the window once typed is kept in
// `picture`.
void edit_note_and_save(const std::string& display, const std::string& window,
                        const std::filesystem::path& project_file, const std::string& typed,
                        const std::filesystem::path& picture);

// ---- input taken in the order it came, in the real window, by the Linux
// program's tests and the Windows program's under wine

// Two green cues with empty notes, in English, without a project: "a" at
// 00:00:10:00 (the first row) and "b" at 00:00:20:00; and their settings
// file.
Settings two_cue_show();
std::string two_cue_settings();
// In the window showing them, three steps, each checked in the settings file
// `settings` as the program saves it:
// 1. b's note clicked, "abcdefgh" typed fast and at once a's note clicked,
//    "xyz" typed and Return: each note holds what was typed into it.
// 2. A time typed into a's time field that moves its row below b's, and a
//    click on a's skip button where its row was: a is skipped, b is not.
// 3. A time typed into b's time field that moves its row below a's, and a
//    click on b's × where its row was: the question asks about b, and Return
//    deletes b.
// A picture of the window after each step is kept in `pictures` with
// `prefix` where a step fails.
void walk_input_order(const std::string& display, const std::string& window, const std::filesystem::path& settings,
                      const std::filesystem::path& pictures, const std::string& prefix);

// ---- every key after a field counts, in the real window, by the Linux
// program's tests and the Windows program's under wine

// Three green cues in the Chinese interface: "a" numbered 1 with the note
// "first", "b" with an empty note, "c" with the note "x", a tab, "y"; saved
// in the project `project_file` (written here), which the program knows as
// `project_name` (its own name for the same file).
std::string three_cue_settings(const std::string& project_name, const std::filesystem::path& project_file);
// In the window showing them, five steps, each sent in one go (quicker than
// the program's frames, and queued while it draws a character it had no
// glyph for), each checked in the settings file `settings` as the program
// saves it:
// 1. a's note: End, 龘, Enter, Ctrl+Z: the note is "first" again.
// 2. a's note: End, "abc", Ctrl+S, "def", Enter: the note is
//    "firstabcdef", and `project_file` holds "firstabc".
// 3. c's note: End, Left, Backspace, Enter; entered again, Ctrl+Z six
//    times, Enter: the note is "xy".
// 4. a's number typed as 7, Enter; c's note: "z", Esc; Ctrl+Z: a's number
//    is 1 again.
// 5. c's note: End, 齉; a's ×, and at once a click where the dialog shows
//    Delete: a is deleted.
// Steps 1 to 4 end by typing a letter into b's note, which tells that the
// program has taken them. A picture of the window is kept in `pictures`
// with `prefix` where a step fails.
void walk_every_key_counts(const std::string& display, const std::string& window,
                           const std::filesystem::path& settings, const std::filesystem::path& project_file,
                           const std::filesystem::path& pictures, const std::string& prefix);

}  // namespace orvane::test
