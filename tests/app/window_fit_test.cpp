// The window fit, the automatic zoom and the minimum window size, over a
// window that reports a chosen geometry and records the commands it gets.

#include "app/window_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app_rig.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using test::FakeWindow;
using test::window_of_size;
using Pair = std::pair<float, float>;

// One zoom case: the window size, which panels are shown, the cue table width (0 when none is
// wider) and the expected zoom.
struct ZoomCase {
  const char* name;
  float width, height;
  bool show_input, show_cue_tools, show_log;
  float content_width;
  float zoom;
};

// In every case the expected zoom is the smaller of window/layout width and window/layout height,
// kept within 0.75 to 1. For example, 1000 x 600 with all panels gives 1000/1160 ≈ 0.862 against
// 600/640 = 0.9375, and 600 x 300 gives 600/1160 ≈ 0.517, raised to 0.75.
TEST(WindowZoom, FitsTheLayoutBetweenThreeQuartersAndOne) {
  const ZoomCase cases[] = {
      {"all panels, 1000 x 600", 1000, 600, true, true, true, 0, 1000.0f / 1160.0f},
      {"log and cue tools hidden: the width decides", 1000, 600, true, false, false, 0, 1000.0f / 1160.0f},
      {"every panel hidden", 1200, 300, false, false, false, 0, 300.0f / 389.0f},
      {"a larger window never zooms in", 2000, 1200, true, true, true, 0, 1.0f},
      {"lower clamp", 600, 300, true, true, true, 0, 0.75f},
      {"a wide cue table raises the width", 1300, 900, true, true, true, 1400, 1300.0f / 1400.0f},
      {"a narrower table leaves 1160", 1100, 900, true, true, true, 900, 1100.0f / 1160.0f},
  };
  for (const ZoomCase& c : cases) {
    // The layout width stays 1160 unless the cue table is wider: 1400 raises it, 900 does not.
    const float w = layout_width(c.content_width);
    const float h = layout_height(c.show_input, c.show_cue_tools, c.show_log);
    EXPECT_NEAR(fitting_zoom(c.width, c.height, w, h), c.zoom, 1e-5f) << c.name;
  }
  // All panels give 640. Hiding input removes 100, hiding cue tools and log removes 151, and
  // hiding all three leaves 640 − 100 − 151 = 389.
  EXPECT_FLOAT_EQ(layout_height(true, true, true), 640.0f);
  EXPECT_FLOAT_EQ(layout_height(false, true, true), 540.0f);
  EXPECT_FLOAT_EQ(layout_height(true, false, false), 489.0f);
  EXPECT_FLOAT_EQ(layout_height(false, false, false), 389.0f);
  // A ratio that is not a number yields to the other one.
  EXPECT_NEAR(fitting_zoom(NAN, 600, 1160, 640), 0.9375f, 1e-6f);
  EXPECT_NEAR(fitting_zoom(1000, NAN, 1160, 640), 1000.0f / 1160.0f, 1e-6f);
}

// A bare AppState wired to a FakeWindow, with no launch, so the fit and zoom steps can be driven
// alone.
struct ZoomRig {
  FakeWindow window;
  AppState app;
  ZoomRig() { app.window = &window; }
};

TEST(WindowZoom, HookSetsTheZoomAndRecordsTheOneInForce) {
  ZoomRig rig;
  rig.window.window_geometry = window_of_size(1000.0f, 600.0f);
  // The hook sends the new zoom to the window but records in app.zoom the zoom already in force,
  // so app.zoom stays 1 while ≈0.862 is sent.
  zoom_hook(rig.app);
  EXPECT_FLOAT_EQ(rig.app.zoom, 1.0f);
  ASSERT_EQ(rig.window.zooms.size(), 1u);
  EXPECT_NEAR(rig.window.zooms[0], 0.862f, 0.0005f);

  // The next frame records the new zoom; a change below 0.001 is no change.
  rig.window.window_geometry = window_of_size(1000.5f, 600.0f);
  // 1000.5/1160 differs from the zoom in force by less than 0.001, so nothing more is sent.
  zoom_hook(rig.app);
  EXPECT_NEAR(rig.app.zoom, 0.862f, 0.0005f);
  EXPECT_EQ(rig.window.zooms.size(), 1u);

  // Collapsing panels does not matter while the width decides; a larger
  // window goes back to 1.
  rig.app.settings.showLog = false;
  rig.app.settings.showCueTools = false;
  // The width ratio 0.862 is still below 600/489, so the zoom is unchanged.
  zoom_hook(rig.app);
  EXPECT_EQ(rig.window.zooms.size(), 1u);
  rig.window.window_geometry = window_of_size(1600.0f, 900.0f);
  zoom_hook(rig.app);
  ASSERT_EQ(rig.window.zooms.size(), 2u);
  EXPECT_FLOAT_EQ(rig.window.zooms[1], 1.0f);

  // A minimised window (no drawing area) leaves the zoom alone.
  rig.window.window_geometry = window_of_size(0.0f, 0.0f);
  // The window's own factor is adopted into app.zoom even though no zoom is sent.
  rig.window.zoom_factor = 0.8f;
  zoom_hook(rig.app);
  EXPECT_EQ(rig.window.zooms.size(), 2u);
  EXPECT_FLOAT_EQ(rig.app.zoom, 0.8f);
}

// Places a window of w x h on a monitor with the given work area. With a title bar, the inner and
// outer rectangles start 10 units inside the area, with the outer one taller by the bar. With the
// default −1, both rectangles are left unknown.
WindowGeometry on_monitor(ScreenRect area, float w, float h, float title_bar = -1.0f) {
  WindowGeometry g = window_of_size(w, h);
  g.work_area = area;
  if (title_bar >= 0.0f) {
    g.inner = ScreenRect{area.x + 10, area.y + 10 + title_bar, w, h};
    g.outer = ScreenRect{area.x + 10, area.y + 10, w, h + title_bar};
  }
  return g;
}

// size and position are expected only when the fit has to change them.
struct FitCase {
  const char* name;
  WindowGeometry geometry;
  Pair avail;
  std::optional<Pair> size;
  std::optional<Pair> position;
};

// avail is the work area less 24 + chrome width and 72 + chrome height, where chrome height is 40
// when the rectangles are unknown: 768 − 112 = 656. The moved window is centred across (1366 −
// 1240)/2 = 63, and its top is 12 below the area's top.
TEST(WindowFit, ShrinksAndCentresOnlyAWindowThatDoesNotFitItsWorkArea) {
  const FitCase cases[] = {
      {"1920 x 1080 fits as it is", on_monitor({0, 0, 1920, 1080}, 1240, 840, 40), {1896, 968}, {}, {}},
      {"1366 x 768, rectangles unknown", on_monitor({0, 0, 1366, 768}, 1240, 840), {1342, 656}, Pair{1240, 656},
       Pair{63, 12}},
      {"a second monitor to the right", on_monitor({1920, 0, 1366, 768}, 1240, 840), {1342, 656}, Pair{1240, 656},
       Pair{1983, 12}},
      {"a panel at the top and one at the left", on_monitor({48, 32, 1318, 736}, 1240, 840), {1294, 624},
       Pair{1240, 624}, Pair{48 + 39, 32 + 12}},
      {"a monitor above the primary one", on_monitor({0, -1080, 1920, 1080}, 2000, 1200, 30), {1896, 978},
       Pair{1896, 978}, Pair{12, -1068}},
      {"1000 x 600 with a frame", on_monitor({0, 0, 1000, 600}, 1240, 840, 30), {976, 498}, Pair{976, 498},
       Pair{12, 12}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<FitPlan> plan = plan_fit(c.geometry);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->avail, c.avail);
    EXPECT_EQ(plan->size, c.size);
    EXPECT_EQ(plan->position, c.position);
  }
  // No monitor yet, or one of no size: no fit.
  EXPECT_FALSE(plan_fit(window_of_size(1240, 840)));
  EXPECT_FALSE(plan_fit(on_monitor({0, 0, 0, 768}, 1240, 840)));
}

// Splits the text at line feeds and tags a last line that has none, so a missing final newline
// fails the comparison.
std::vector<std::string> lines_marking_the_last(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line feed>");
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// With TESSMAR_FITLOG set, each frame writes a frame line to that file, and the fit writes one fit
// line when it happens.
TEST(WindowFit, FitsOnceTheMonitorIsKnownAndTracesEveryFrame) {
  test::TempDir dir;
  const std::string log = (dir / "fit.log").string();
  test::ScopedEnv env("TESSMAR_FITLOG", log);
  ZoomRig rig;

  // The first frames know no monitor: the fit waits and writes no fit line.
  for (int i = 0; i < 2; ++i) {
    window_fit_step(rig.app);
    min_size_step(rig.app);
  }
  EXPECT_FALSE(rig.app.window_fitted);
  EXPECT_TRUE(rig.window.inner_sizes.empty());

  // Once a work area is known, the fit resizes to 1240 x 656 and moves the outer rectangle to 1920
  // + 63 = 1983, 12.
  rig.window.window_geometry.work_area = ScreenRect{1920, 0, 1366, 768};
  window_fit_step(rig.app);
  min_size_step(rig.app);
  EXPECT_TRUE(rig.app.window_fitted);
  EXPECT_EQ(rig.window.inner_sizes, (std::vector<Pair>{{1240, 656}}));
  EXPECT_EQ(rig.window.outer_positions, (std::vector<Pair>{{1983, 12}}));

  // Once only, even if the window is moved back over the edge.
  rig.window.window_geometry.inner_height = 900;
  rig.window.window_geometry.inner = ScreenRect{1930, 30, 1240, 900};
  rig.window.window_geometry.outer = ScreenRect{1930, 0, 1240, 930};
  rig.window.zoom_factor = 0.8f;
  rig.app.zoom = 0.8f;
  window_fit_step(rig.app);
  min_size_step(rig.app);
  EXPECT_EQ(rig.window.inner_sizes.size(), 1u);

  // At zoom 0.8 the frame line divides by 0.8: content 1240/0.8 = 1550 by 900/0.8 = 1125, and the
  // inner left 1930/0.8 = 2412.5.
  const std::vector<std::string> expected = {
      "frame z=1.0000 content=[1240.0 840.0] inner=None outer=None",
      "frame z=1.0000 content=[1240.0 840.0] inner=None outer=None",
      "fit mon=[1366.0 768.0] cur=[1240.0 840.0] chrome=[0.0 40.0] outer=None inner=None avail=[1342.0 656.0] z=1",
      "frame z=1.0000 content=[1240.0 840.0] inner=None outer=None",
      "frame z=0.8000 content=[1550.0 1125.0] inner=Some([[2412.5 37.5] - [3962.5 1162.5]]) "
      "outer=Some([[2412.5 0.0] - [3962.5 1162.5]])",
  };
  EXPECT_EQ(lines_marking_the_last(test::read_file(log)), expected);
}

TEST(WindowFit, FitLineWritesTheZoomInItsShortestForm) {
  FitPlan plan;
  plan.mon = {1920, 1080};
  plan.cur = {1240, 840};
  plan.chrome = {2, 32};
  plan.avail = {1894, 976};
  WindowGeometry g = window_of_size(1240, 840);
  g.inner = ScreenRect{1, 31, 1240, 840};
  g.outer = ScreenRect{0, 0, 1242, 872};
  // The zoom is printed as 0.85, not padded, and each rectangle is printed as corners: 1 + 1240 =
  // 1241, 31 + 840 = 871.
  EXPECT_EQ(fit_trace_line(plan, g, 1.0f, 0.85f),
            "fit mon=[1920.0 1080.0] cur=[1240.0 840.0] chrome=[2.0 32.0] outer=Some([[0.0 0.0] - [1242.0 872.0]]) "
            "inner=Some([[1.0 31.0] - [1241.0 871.0]]) avail=[1894.0 976.0] z=0.85\n");
}

TEST(WindowFit, NoTraceWithoutTheVariableAndAnUnwritableFileIsIgnored) {
  test::TempDir dir;
  {
    test::ScopedEnv env("TESSMAR_FITLOG", (dir / "missing-folder" / "fit.log").string());
    ZoomRig rig;
    rig.window.window_geometry.work_area = ScreenRect{0, 0, 1366, 768};
    // The log cannot be opened in a missing folder, yet the fit still resizes once.
    window_fit_step(rig.app);
    min_size_step(rig.app);
    EXPECT_EQ(rig.window.inner_sizes.size(), 1u);
  }
  test::ScopedEnv env("TESSMAR_FITLOG", nullptr);
  ZoomRig rig;
  window_fit_step(rig.app);
  min_size_step(rig.app);
  // Without the variable no log is written, and the missing folder was never created either.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(MinimumSize, SentWhenItMovesByMoreThanHalfAUnitOrWasCleared) {
  ZoomRig rig;
  auto frame = [&] {
    window_fit_step(rig.app);
    min_size_step(rig.app);
  };
  // The minimum is 0.75 of the layout: 0.75 × 1160 = 870 and 0.75 × 640 = 480. It is sent on the
  // first frame only.
  frame();
  frame();
  EXPECT_EQ(rig.window.min_sizes, (std::vector<Pair>{{870, 480}}));
  // The zoom does not move a minimum given in screen units.
  rig.window.zoom_factor = 0.8f;
  frame();
  EXPECT_EQ(rig.window.min_sizes.size(), 1u);

  // The cue table's width moved it by less than half a unit: not sent...
  rig.app.content_width = 1160.6f;
  // 0.75 × 1160.6 = 870.45 is within half a unit of 870, so it is not sent.
  frame();
  EXPECT_EQ(rig.window.min_sizes.size(), 1u);
  // ...unless the table cleared what was sent.
  rig.app.min_size_sent.reset();
  frame();
  ASSERT_EQ(rig.window.min_sizes.size(), 2u);
  EXPECT_NEAR(rig.window.min_sizes[1].first, 870.45f, 1e-3f);

  rig.app.content_width = 1400.0f;
  // 0.75 × 1400 = 1050 moves by far more than half a unit and is sent without any clearing.
  frame();
  ASSERT_EQ(rig.window.min_sizes.size(), 3u);
  EXPECT_EQ(rig.window.min_sizes[2], (Pair{1050, 480}));

  // A collapse toggle clears it; every panel hidden gives 0.75 × 389.
  rig.app.settings.showInput = rig.app.settings.showCueTools = rig.app.settings.showLog = false;
  rig.app.min_size_sent.reset();
  frame();
  ASSERT_EQ(rig.window.min_sizes.size(), 4u);
  EXPECT_EQ(rig.window.min_sizes[3], (Pair{1050, 291.75f}));
}

}  // namespace
}  // namespace orvane
