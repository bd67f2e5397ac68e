// The transport's big timecode readouts, laid out in the timecode font.

#include <gtest/gtest.h>

#include <vector>

#include "panels/main_body.h"
#include "support/ui/ui_driver.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "worker/commands.h"

namespace orvane {
namespace {

using test::UiDriver;

TEST(WidgetGeometry, TimecodeTextsLaidOutInTheTimecodeFont) {
  UiDriver ui;
  WorkerStatus status;
  status.inputs[0].timecode = Timecode{1, 0, 0, 2};
  status.inputs[0].drop_frame = true;
  status.inputs[0].state = LtcState::Receiving;
  status.inputs[1].state = LtcState::Waiting;
  std::vector<TimecodeText> texts;
  ui.set_draw([&] { texts = timecode_texts(status, 2, true, 72.0f); });
  ui.frame();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "01:00:00;02");
  EXPECT_EQ(texts[0].colour, palette::live);
  EXPECT_EQ(texts[1].text, "--:--:--:--");
  EXPECT_EQ(texts[1].colour, palette::idle);
  EXPECT_EQ(texts[0].font.family, FontFamily::Timecode);
  // Monospaced digits: both texts are as wide, and half the size is half as wide.
  EXPECT_NEAR(texts[0].size.x, texts[1].size.x, 0.5f);
  std::vector<TimecodeText> half;
  ui.set_draw([&] { half = timecode_texts(status, 1, true, 36.0f); });
  ui.frame();
  EXPECT_NEAR(half[0].size.x * 2.0f, texts[0].size.x, 1.0f);
}

}  // namespace
}  // namespace orvane
