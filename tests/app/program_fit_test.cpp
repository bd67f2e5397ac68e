// The real program on small screens under Xvfb: the window is shrunk and
// centred to fit at start, the GUI zooms out so the whole layout shows, and
// the fit trace names what happened.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/program.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

struct ScreenCase {
  int width, height;
  test::WindowPlace window;  // where the fitted window is, without a window manager
  float zoom;
};

// The zoom and content size of a frame line of the fit trace.
struct FrameLine {
  float zoom = 0, content_w = 0, content_h = 0;
};
std::optional<FrameLine> last_frame_line(const std::string& trace) {
  std::optional<FrameLine> last;
  std::size_t start = 0;
  while (start < trace.size()) {
    std::size_t end = trace.find('\n', start);
    if (end == std::string::npos) end = trace.size();
    FrameLine f;
    if (std::sscanf(trace.c_str() + start, "frame z=%f content=[%f %f]", &f.zoom, &f.content_w, &f.content_h) == 3) {
      last = f;
    }
    start = end + 1;
  }
  return last;
}

TEST(ProgramFit, SmallScreensGetAFittedWindowAndAZoomThatShowsTheWholeLayout) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  // The fit runs in the first frame, before the window is shown and its
  // frame known, so it reckons with a title bar of 40 and centres the window
  // 24 units above the middle.
  const ScreenCase cases[] = {
      {1366, 768, {63, 12, 1240, 656}, 1.0f},
      {1000, 600, {12, 12, 976, 488}, 0.7625f},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    test::Xvfb xvfb(c.width, c.height);
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    test::TempDir dir;
    test::write_file(dir / "settings.json", "{\"lang\": \"en\"}\n");
    const std::string trace_path = (dir / "fit.log").string();
    test::Program program({"--settings", (dir / "settings.json").string()},
                          {{"DISPLAY", xvfb.display()},
                           {"HOME", dir.path().string()},
                           {"XDG_CONFIG_HOME", (dir / "config").string()},
                           {"TESSMAR_FITLOG", trace_path}});
    const std::string window = test::find_window(xvfb.display(), "Orvane", test::kWindowAppears);
    ASSERT_FALSE(window.empty()) << program.stderr_text();
    // Wait until the frames after the fit have settled on the new zoom.
    std::optional<FrameLine> frame;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      frame = last_frame_line(test::read_file(trace_path));
      if (frame && std::abs(frame->zoom - c.zoom) < 0.001f &&
          std::abs(frame->content_w * frame->zoom - static_cast<float>(c.window.width)) < 1.0f) {
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
    // The frames drawn at that size settle before the window is placed and
    // pictured.
    std::string error;
    test::capture_settled_window(xvfb.display(), window, 600ms, 60s, &error);
    const std::optional<test::WindowPlace> place = test::window_place(xvfb.display(), window);
    const std::optional<test::Image> screen = test::capture_screen(xvfb.display(), &error);
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(20s), 0);

    const std::string trace = test::read_file(trace_path);
    const std::string fit_line = "fit mon=[" + std::to_string(c.width) + ".0 " + std::to_string(c.height) +
                                 ".0] cur=[1240.0 840.0] chrome=[0.0 40.0] outer=None";
    EXPECT_EQ(trace.rfind(fit_line, 0), 0u) << trace.substr(0, 300);
    EXPECT_EQ(trace.find("fit ", 1), std::string::npos) << "the fit runs once";
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->zoom, c.zoom, 0.001f);
    // At that zoom the window holds the whole 1160 × 640 layout.
    EXPECT_GE(frame->content_w, 1160.0f - 0.5f);
    EXPECT_GE(frame->content_h, 640.0f - 0.5f);

    ASSERT_TRUE(place);
    EXPECT_EQ(place->x, c.window.x);
    EXPECT_EQ(place->y, c.window.y);
    EXPECT_EQ(place->width, c.window.width);
    EXPECT_EQ(place->height, c.window.height);
    // The screen shows the whole window: the main panel's colour reaches its
    // last row and column, and the screen around it is bare.
    ASSERT_TRUE(screen) << error;
    const test::Pixel panel{0x0E, 0x0F, 0x12};
    const int right = place->x + place->width - 1;
    const int bottom = place->y + place->height - 1;
    for (const auto& [x, y] : {std::pair{right - 2, bottom - 2}, std::pair{place->x + 2, bottom - 2},
                               std::pair{right - 2, place->y + place->height / 2}}) {
      EXPECT_EQ(screen->at(x, y), panel) << x << "," << y;
    }
    EXPECT_NE(screen->at(right + 3, bottom + 3), panel);
    if (HasFailure()) screen->save_png(testing::TempDir() + "fit-" + std::to_string(c.width) + ".png");
  }
}

}  // namespace
}  // namespace orvane
