#pragma once

// What Arena is told of the playing scene while the timecode rolls and the
// list or the settings change in the real window: walked through by the
// Linux program's tests and the Windows program's under wine, each step
// checked message by message against what reached the fake Arena.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ltc_fixture.h"

namespace orvane::test {

class FakeArena;  // support/fake_arena.h

// The show: Play column cues "1" at 00:00:05:00 (column 1), "2" at
// 00:00:10:00 (column 2) and "3" at 00:05:00:00 (column 3); Play clip "K" at
// 00:00:11:00 (layer 3, slot 6) and, held, "H" at 00:00:11:00 (layer 4,
// slot 2). No wait after a deck switch; a loss after 300 ms plays the backup
// clip of layer 5, slot 6, and the return re-fires. In English, sending to
// 127.0.0.1:`port`, `more_opts` added to the options (such as
// `"clearBeforeSwitch": true`), LTC 2 on with `ltc2` (none of its cues).
std::vector<std::string> scene_show_cues();
std::string scene_show_settings(std::uint16_t port, const std::string& more_opts = "", bool ltc2 = false);

// The timecode of the list walks: from 00:00:12:00, where 2, K and H play,
// for `seconds`: longer than the walk takes on a busy machine, so that the
// file does not play again from its start (a jump back) during the walk.
std::vector<LtcSegment> rolling_from_12s(int seconds);

// The timecode of the loss walk, LTC 1's and LTC 2's, of one length: from
// 00:00:12:00, LTC 1's with two dropouts, each `gap` seconds long, the
// first after `lead` seconds; LTC 2's unbroken.
struct LossWalkTimecode {
  std::vector<float> ltc1;
  std::vector<float> ltc2;
};
LossWalkTimecode loss_walk_timecode(int lead, double gap);
// The two, interleaved into the channels of a stereo WAV file at 48 kHz.
std::string stereo_wav_bytes(const LossWalkTimecode& timecode);

// The program running that show, as a walk drives it.
struct ShowUnderTest {
  std::string display;
  std::string window;
  const FakeArena* arena = nullptr;
  std::filesystem::path settings;  // the settings file it keeps
  std::filesystem::path logs;      // its folder of log files
  std::filesystem::path files;     // a folder for the cue files the walk imports
  // Imports the cue file `file` through the toolbar's Import button and the
  // system's open dialog (a click below the rows first leaves any field).
  // Without it a walk leaves its imports out.
  std::function<void(const std::filesystem::path& file)> import_file;
  // Opens the project `file` by Ctrl+O and the system's open dialog.
  std::function<void(const std::filesystem::path& file)> open_project;
  std::filesystem::path pictures;  // where a picture of a failed step goes, named
  std::string prefix;              // with this prefix
};

// The list changed in every way while the show plays 2, K and H, each step
// checked:
// - The playing clip K deleted, skipped, moved to layer 5 (typed) and to
//   another layer by a drag, left out of an imported file, each undone: K
//   is taken off the layer it left, then the scene is sent again, K on top
//   where it now is. Its slot typed as 8 and dragged on is sent at once
//   (the drag once, at the release); a nudge of its time sends nothing. The
//   held clip H deleted is taken off its layer, then the scene is sent
//   again; undone, H is sent again.
// - Column cue 3 joins the scene (its time typed as the scene's) and leaves
//   it again: by Ctrl+Z, by its deletion, by a skip, by Ctrl+Z while Auto
//   trigger is off (then Auto trigger on), by the undo of an import that
//   brought it in, and, with a clear all before every column switch, once
//   more by Ctrl+Z. A joining cue sends its column with K on top, a leaving
//   one the scene again (the clear first, when set).
// - Between these, 2's column and deck are typed and undone: the scene with
//   the new target is sent at once, K on top.
void walk_list_changes_of_the_playing_scene(const ShowUnderTest& show);

// On LTC 1's timecode of loss_walk_timecode(), with LTC 2 on: each dropout
// plays the backup clip (after a clear all). During the first the backup
// layer is typed as 9 and "On loss" set to "Clear all": the return clears
// layer 5, where the loss put the clip, then re-fires the scene ("On loss"
// is set back after it). During the second Auto trigger is turned off and
// the backup layer dragged away from 9: the return sends nothing, Auto
// trigger on again clears layer 9 and re-fires the scene, saying so for LTC
// 1 alone (LTC 2 sent nothing, so it has nothing to send again). The
// Advanced settings window opens first (Settings, Advanced settings…) and
// stays open.
void walk_a_backup_clip_after_settings_changes(const ShowUnderTest& show);

// Projects opened while the show rolls, from a show without cues: "A" (the
// show) sends its scene; File → New project (Ctrl+N) and A opened again
// send nothing; nor do "C" (A's cues with a clear all before every column
// switch), a new project and C again: no clear all. Then "B" (C with
// column cue 2 on column 4) sends its scene, after the clear.
void walk_projects_opened_while_the_show_rolls(const ShowUnderTest& show);

// ---- what the engine tells Arena when a list change, a restart of
// listening, the other input's return or the next batch meets what is
// playing (the Linux program's tests and the Windows program's under wine)

// A playing clip that leaves while nothing else is due: Play clip "K" at
// 00:00:05:00 (layer 3, slot 4), column cue "3" at 00:03:00:00 (column 3),
// and LTC 2's only cue, Play clip "M" at 00:00:06:00 (layer 6, slot 2). No
// wait after a deck switch; LTC 2 on, sending to 127.0.0.1:`port`.
std::string leaving_clip_settings(std::uint16_t port);
// Its timecode, a stereo WAV file: both inputs from 00:00:04:00 for 100 s,
// short of the times K is moved to and 3 is due at.
std::string leaving_clip_wav_bytes();
// With K and M playing: K's time typed as 00:02:00:00, then typed back as
// 00:00:05:00 and that undone, K deleted, K skipped (each undone, sending
// K again), and M deleted: each time the clip's layer is cleared and the
// log says "no longer playing" (for M after "LTC 2 · ").
void walk_a_clip_leaving_while_nothing_is_due(const ShowUnderTest& show);

// The show of the list walks with LTC 1's timecode (channel 1 of a stereo
// WAV file, channel 2 silent) from 00:00:12:00 for 6 s and then silent:
// each start of listening plays it from its start, and 6 s later the loss
// plays the backup clip of layer 5.
std::string restart_walk_wav_bytes();
// During a loss that plays the backup clip, listening is started again in
// three ways: Stop listening then Start listening, the frame rate set to
// "Auto detect", "Second LTC input" ticked. Each time the first frame takes
// the backup clip off layer 5 and the log says so once, then the scene is
// sent. Auto trigger turned off and on again after the last sends nothing.
void walk_a_backup_clip_across_restarts_of_listening(const ShowUnderTest& show);

// Two inputs: LTC 1's column cue "1" at 00:00:05:00 (column 1), LTC 2's clip
// "M1" at 00:00:05:00 (layer 7, slot 3); LTC 1's loss after 300 ms clears
// all (`with_backup_clip`: and plays the backup clip of layer 5, slot 6),
// its return re-fires.
std::string other_input_loss_settings(std::uint16_t port, bool with_backup_clip);
// A stereo WAV file: LTC 1 from 00:00:10:00, silent from 00:00:12:00 to
// 00:00:15:00, then on for 20 s; LTC 2 from 00:00:10:00 throughout.
std::string other_input_loss_wav_bytes();
// Rolling that show: LTC 1's return re-fires its column and, at LTC 2's
// next frame, LTC 2 sends M1 again, saying so once; layer 7 ends with M1.
void expect_the_return_to_send_the_other_inputs_clip_again(const ShowUnderTest& show, bool with_backup_clip);

// Batch after batch: held clips on two decks (H1 on deck 1, layer 2; H2 on
// deck 2, layer 3) come back after the clear before every column, with a
// wait of 60 ms after each deck switch, and every column (deck 1) is
// followed one frame later by another. At 25 fps, or (`drop_frame`) at
// 29.97 drop-frame.
std::string batch_after_batch_settings(std::uint16_t port, bool drop_frame);
std::string batch_after_batch_wav_bytes(bool drop_frame);
// Rolling that show: no message of a batch reached Arena before the last
// one of the batch before it, and every connect came with its own deck
// selected.
void expect_each_batch_after_the_one_before(const ShowUnderTest& show);

}  // namespace orvane::test
