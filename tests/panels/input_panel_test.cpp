// The input card as the operator uses it: the status line, the meter, the
// device and channel pickers of both inputs and the listen button, drawn
// headless and driven through the UI driver.

#include <gtest/gtest.h>

#include <cmath>

#include "app/input_view.h"
#include "i18n/language_guard.h"
#include "panels/audio_input_panel.h"
#include "panels/panel_rig.h"
#include "panels/status_panel.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::in_window;
using test::PanelRig;
using test::UiDriver;

// Whole-line match: a log line that only holds the text as part of a longer line does not count.
bool contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Members are built in declaration order, so English is set before the rig and the driver exist,
// and the guard outlives both.
class InputPanelTest : public ::testing::Test {
 protected:
  // Draws the input card from the rig's state, with a status the test sets.
  void draw_card() {
    // The listening flag is read from the app on every frame, and `status` is reached through
    // `this`, so a test can change either and run more frames to see the change without a new
    // draw.
    ui.set_draw(in_window([this] { reception_status(*rig.app, is_listening(*rig.app), status); }));
    ui.frames(3);
  }

  test::LanguageGuard english{Language::English};
  PanelRig rig;
  UiDriver ui;
  // The worker's side the card shows; it starts at its defaults, which later tests treat as a
  // second input with nothing started.
  WorkerStatus status;
};

TEST_F(InputPanelTest, StatusLineBadgeWarningsAndTheirHoverTexts) {
  AppState& app = *rig.app;
  app.settings.fps = FpsMode::Fps25;
  app.settings.cues = {new_cue()};
  // Frame 29 exists at 30 fps but not at 25, so whether the frames warning shows depends on the
  // detected rate set below.
  app.settings.cues[0].time = "00:00:01:29";
  status.inputs[0] = LtcInputStatus{Timecode{0, 0, 1, 2}, 25, 30, false, LtcState::Receiving};
  // Captured by reference so flipping it later changes both rows without a new draw function.
  bool listening = true;
  ui.set_draw(in_window([&] {
    // Both rows get a reference width of 1000, so the gap checked below is 0.058 × 1000 = 58
    // points.
    input_status_row(0, 1000.0f, app, status, listening);
    input_status_row(1, 1000.0f, app, status, listening);
  }));
  ui.frames(2);

  const ui::RecordedItem& live = ui.get("LTC live", "badge");
  EXPECT_EQ(live.colour, rgb(0xFF0000).u32()) << "pure red, not the palette's live colour";
  const ui::RecordedItem& mismatch = ui.get("⚠ Set 25 fps, receiving 30", "text");
  EXPECT_EQ(mismatch.colour, palette::warn.u32());
  EXPECT_FALSE(ui.has("25 fps")) << "the warning replaces the rate";
  EXPECT_FALSE(ui.has("⚠ 1 cue(s) have frames beyond 30 fps")) << "frame 29 exists at the incoming 30 fps";
  ui.hover("⚠ Set 25 fps, receiving 30");
  EXPECT_EQ(ui.tooltip(), "The frame-rate setting doesn't match the LTC signal, so cues fire at the wrong time. "
                          "Switch to Auto detect or the signal's rate.");

  // LTC 2's row starts after a gap of 0.058 of the reference width.
  const float ltc1_x = ui.get("LTC 1", "text").min.x;
  EXPECT_FLOAT_EQ(ui.get("LTC 2", "text").min.x - ltc1_x, 58.0f + ImGui::GetStyle().ItemSpacing.x);
  // The second input keeps its default status, which shows as the dim Not started badge.
  EXPECT_EQ(ui.get("Not started", "badge").colour, palette::text_dim.u32());

  // At 25 fps, frame 29 does not exist.
  status.inputs[0].detected_fps = 25;
  // The draw reads the changed detected rate through the fixture, so two more frames show the 25
  // fps warning.
  ui.frames(2);
  ui.hover("⚠ 1 cue(s) have frames beyond 25 fps");
  EXPECT_EQ(ui.tooltip(), "These frame numbers don't exist at this rate; the cue fires at frame 0 of the next "
                          "second instead.");

  // With listening off, index 0 picks the first of the two Not started badges; the set rate shows
  // again and the frames warning is gone.
  listening = false;
  ui.frames(2);
  EXPECT_EQ(ui.get("Not started", "badge", 0).colour, palette::text_dim.u32());
  EXPECT_TRUE(ui.has("25 fps"));
  EXPECT_FALSE(ui.has("⚠ 1 cue(s) have frames beyond 25 fps"));
}

TEST_F(InputPanelTest, MeterColoursAndWidth) {
  // Levels on either side of the colour steps: 0.6 is still live, 0.61 already warns, 0.95 is
  // danger, and a zero level draws fully transparent.
  const std::pair<float, Rgba> cases[] = {
      {0.6f, palette::live}, {0.61f, palette::warn}, {0.95f, palette::danger}, {0.0f, Rgba{0, 0, 0, 0}}};
  for (const auto& [level, colour] : cases) {
    // The level is copied through an init-capture because a structured binding cannot be captured
    // by name before C++20.
    ui.set_draw(in_window([level = level] { level_meter(level); }));
    ui.frames(2);
    const ui::RecordedItem& meter = ui.get("meter", "meter");
    EXPECT_EQ(meter.colour, colour.u32()) << level;
    EXPECT_FLOAT_EQ(meter.max.y - meter.min.y, 6.0f);
    EXPECT_GT(meter.max.x - meter.min.x, 1000.0f) << "the whole available width";
  }
}

TEST_F(InputPanelTest, ChoosingDeviceAndChannelRestartsListeningWithThem) {
  AppState& app = *rig.app;
  refresh_input_devices(app);
  start_listening(app);
  ASSERT_TRUE(is_listening(app));
  rig.take_device_list();  // read again as listening starts
  rig.take_commands();
  draw_card();
  // The stored default entry names the device it resolves to, and channel index 0 shows as Left
  // (1).
  EXPECT_EQ(ui.get("##device-1", "combo").text, "System default (Main In)");
  EXPECT_EQ(ui.get("##channel-1", "combo").text, "Left (1)");

  ui.click("##device-1", "combo");
  // Items show the device name and its channel count from the fake capture's list.
  ui.click("Second In  ·  4 ch", "item");
  EXPECT_EQ(app.settings.device, "Second In");
  EXPECT_TRUE(app.settings_dirty_at);
  ASSERT_EQ(rig.capture->streams().back().device, "Second In");
  // The log gives the channel 1-based: stored index 0 reads as channel 1.
  EXPECT_TRUE(contains(rig.log_lines(), "Listening: Second In (48000 Hz, 4 channels, reading channel 1)"));

  // The running input has four channels.
  ui.frames(2);
  ui.click("##channel-1", "combo");
  ui.click("Channel 3", "item");
  // Stored 0-based: the picked Channel 3 is index 2.
  EXPECT_EQ(app.settings.channel, 2u);
  EXPECT_TRUE(contains(rig.log_lines(), "Listening: Second In (48000 Hz, 4 channels, reading channel 3)"));
  EXPECT_EQ(ui.get("##channel-1", "combo").text, "Channel 3");

  // The system default entry stores the empty name.
  ui.click("##device-1", "combo");
  ui.click("System default (Main In)", "item");
  EXPECT_EQ(app.settings.device, "");
  // Picked while listening on four channels: channel 3 is kept.
  EXPECT_EQ(app.settings.channel, 2u);
  // The new stream opens on Main In, the device the system-default entry resolves to.
  EXPECT_EQ(rig.capture->streams().back().device, "Main In");
}

TEST_F(InputPanelTest, ADeviceChosenWhileNotListeningOnlyStoresAndFitsTheChannel) {
  AppState& app = *rig.app;
  app.settings.ltc2 = true;
  app.settings.device = "Second In";
  app.settings.device2 = "Second In";
  app.settings.channel = 3;
  app.settings.channel2 = 3;
  refresh_input_devices(app);
  draw_card();
  // Both inputs on Second In with channel index 3 give the warning.
  EXPECT_TRUE(ui.has("⚠ Same channel as LTC 1"));

  ui.click("##device-1", "combo");
  ui.click("Main In  ·  2 ch", "item");
  EXPECT_EQ(app.settings.channel, 0u) << "channel 4 does not exist on two channels";
  ui.click("##device-2", "combo");
  ui.click("Main In  ·  2 ch", "item");
  EXPECT_EQ(app.settings.device2, "Main In");
  EXPECT_EQ(app.settings.channel2, 3u) << "LTC 2 keeps its channel";
  // The kept index 3 names Channel 4, marked missing because Main In has two channels.
  EXPECT_EQ(ui.get("##channel-2", "combo").text, "Channel 4 (missing)");
  EXPECT_FALSE(ui.has("⚠ Same channel as LTC 1"));
  // Not listening, a pick only stores: nothing starts and no stream is opened.
  EXPECT_FALSE(is_listening(app));
  EXPECT_TRUE(rig.capture->streams().empty());
  EXPECT_TRUE(app.settings_dirty_at);

  // Both inputs on one device and channel: the warning; another device with
  // the same channel number: none.
  ui.click("##channel-2", "combo");
  ui.click("Left (1)", "item");
  EXPECT_EQ(app.settings.channel2, 0u);
  EXPECT_TRUE(ui.has("⚠ Same channel as LTC 1"));
  // The warning is drawn in the palette's warn colour.
  EXPECT_EQ(ui.get("⚠ Same channel as LTC 1").colour, palette::warn.u32());
  ui.click("##device-2", "combo");
  ui.click("Second In  ·  4 ch", "item");
  EXPECT_FALSE(ui.has("⚠ Same channel as LTC 1"));
}

TEST_F(InputPanelTest, ListenButtonStartsAndStops) {
  AppState& app = *rig.app;
  refresh_input_devices(app);
  draw_card();
  const ui::RecordedItem& start = ui.get("Start listening", "button");
  EXPECT_GE(start.max.x - start.min.x, 96.0f);
  EXPECT_FLOAT_EQ(start.max.y - start.min.y, 34.0f);
  EXPECT_EQ(start.colour, palette::on_accent_text.u32());
  ui.click("Start listening", "button");
  EXPECT_TRUE(is_listening(app));
  // While listening, the same button reads Stop listening and draws in the danger colour.
  EXPECT_EQ(ui.get("Stop listening", "button").colour, palette::danger.u32());
  ui.click("Stop listening", "button");
  EXPECT_FALSE(is_listening(app));
  EXPECT_TRUE(contains(rig.log_lines(), "Stopped listening"));
}

TEST_F(InputPanelTest, RefreshListsInTheBackgroundAndSaysWhenTheListIsFrozen) {
  AppState& app = *rig.app;
  draw_card();
  // Before any list has been read the picker says there is no device.
  EXPECT_EQ(ui.get("##device-1", "combo").text, "(no input device)");
  ui.click("↻##refresh-1", "button");
  EXPECT_TRUE(app.device_list_job) << "the list is read on a job thread";
  // While the job has not delivered, the default entry has no resolved name yet.
  EXPECT_EQ(ui.get("##device-1", "combo").text, "System default");
  // The rig hands over the list the job read; the following frames show Main In as the default.
  rig.take_device_list();
  ui.frames(2);
  EXPECT_EQ(ui.get("##device-1", "combo").text, "System default (Main In)");
  ui.hover("↻##refresh-1", "button");
  EXPECT_EQ(ui.tooltip(), "Refresh device list");

  start_listening(app);
  // The second input is turned on after listening starts so its row and refresh button are drawn.
  app.settings.ltc2 = true;
  ui.frames(2);
  ui.click("↻##refresh-2", "button");
  rig.take_device_list();
  ui.hover("↻##refresh-2", "button");
  EXPECT_EQ(ui.tooltip(), "Refresh device list\nWhile listening the list can't be rescanned: it shows the devices "
                          "as they were when listening started");
  // The device picker itself carries only the frozen-list note, without the refresh text.
  ui.hover("##device-1", "combo");
  EXPECT_EQ(ui.tooltip(), "While listening the list can't be rescanned: it shows the devices as they were when "
                          "listening started");
}

TEST_F(InputPanelTest, AWavInputTakesThePlaceOfThePickers) {
  AppState& app = *rig.app;
  app.wav_path = rig.dir / "rehearsal ltc.wav";
  app.settings.ltc2 = true;
  draw_card();
  // With a WAV file set, neither row draws a device picker or its id.
  EXPECT_FALSE(ui.has("##device-1"));
  EXPECT_FALSE(ui.has("##device-2"));
  const ui::RecordedItem& label = ui.get("File: rehearsal ltc.wav", "text", 0);
  EXPECT_EQ(label.colour, palette::warn.u32());
  // Index 1 is the second row's copy of the file label.
  EXPECT_TRUE(ui.find("File: rehearsal ltc.wav", "text", 1));
  // The channel picker stays, so a channel of the file is still chosen.
  EXPECT_EQ(ui.get("##channel-1", "combo").text, "Left (1)");
}

TEST_F(InputPanelTest, DiagnosisLinesUnderEachInput) {
  AppState& app = *rig.app;
  refresh_input_devices(app);
  app.settings.ltc2 = true;
  app.settings.device2 = "Second In";
  start_listening(app);
  status.inputs[0].state = LtcState::Waiting;
  status.inputs[1].state = LtcState::Lost;
  draw_card();
  EXPECT_FALSE(ui.has("No samples: no audio coming in (device not open, wrong device, or microphone permission "
                      "denied)"));
  // A lost input shows its line in the danger colour at once.
  EXPECT_EQ(ui.get("LTC 2: no timecode for over 500 ms").colour, palette::danger.u32());
  // Just past 1.5 s of waiting the no-samples line appears; before it, Waiting alone showed no
  // such line.
  rig.clock.advance(1501ms);
  ui.frames(1);
  const ui::RecordedItem& waiting =
      ui.get("No samples: no audio coming in (device not open, wrong device, or microphone permission denied)");
  EXPECT_EQ(waiting.colour, palette::text_dim.u32());
  // Diagnosis lines keep input order: LTC 1's stands above LTC 2's.
  EXPECT_LT(waiting.min.y, ui.get("LTC 2: no timecode for over 500 ms").min.y);
}

// Every control of a row stands on one middle line, whatever the first
// column holds (a device picker or the WAV file's name), and the second row
// keeps the first one's columns.
TEST_F(InputPanelTest, OneLineThroughEveryRowAndTheColumnsOfBothRows) {
  AppState& app = *rig.app;
  refresh_input_devices(app);
  app.settings.ltc2 = true;
  for (const bool wav : {false, true}) {
    SCOPED_TRACE(wav ? "WAV file" : "devices");
    // The false pass runs first, so the WAV path set here never leaks into the devices pass.
    if (wav) app.wav_path = rig.dir / "ltc.wav";
    draw_card();
    // The channel picker is in both layouts, so it gives the reference middle line; the 0.5-point
    // tolerance allows rounding.
    const float middle = ui.get("##channel-1", "combo").centre().y;
    for (const auto& [id, kind] : std::vector<std::pair<const char*, const char*>>{
             {"##fps", "combo"}, {"##arena-ip", "input"}, {"##osc-port", "input"}, {"Start listening", "button"},
             {"LTC 1", "text"}}) {
      EXPECT_NEAR(ui.get(id, kind).centre().y, middle, 0.5f) << id;
    }
    if (wav) {
      EXPECT_NEAR(ui.get("File: ltc.wav", "text", 0).centre().y, middle, 0.5f);
    } else {
      EXPECT_NEAR(ui.get("##device-1", "combo").centre().y, middle, 0.5f);
      EXPECT_NEAR(ui.get("↻##refresh-1", "button").centre().y, middle, 0.5f);
    }
    // Each caption above the first row starts at the same top as the Channel caption.
    const float captions = ui.get("Channel", "text").min.y;
    for (const char* caption : {"Audio input", "Frame rate", "Arena IP", "OSC port"}) {
      EXPECT_NEAR(ui.get(caption, "text").min.y, captions, 0.5f) << caption;
    }
    // The second row: its channel picker under the first one's.
    EXPECT_NEAR(ui.get("##channel-2", "combo").min.x, ui.get("##channel-1", "combo").min.x, 0.5f);
    EXPECT_NEAR(ui.get("##channel-2", "combo").max.x, ui.get("##channel-1", "combo").max.x, 0.5f);
    // The LTC 2 label stands on its own row's middle line.
    EXPECT_NEAR(ui.get("##channel-2", "combo").centre().y, ui.get("LTC 2", "text").centre().y, 0.5f);
  }
}

}  // namespace
}  // namespace orvane
