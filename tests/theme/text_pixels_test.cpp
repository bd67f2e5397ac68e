// Thin glyphs on a real screen: dashes drawn through the program's own GUI
// host (real OpenGL on a private X server) at many vertical and horizontal
// offsets and at several zooms all leave ink, and sharp ink.

// The program's GUI host is linked into these tests where the program is
// built (not in the sanitizer builds).
#if __has_include(<imgui_impl_glfw.h>)

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/gui/gui_host.h"
#include "i18n/language_guard.h"
#include "support/scoped_env.h"
#include "support/screen_capture.h"
#include "support/xvfb.h"
#include "theme/fonts.h"
#include "theme/theme.h"

namespace orvane {
namespace {

constexpr char kTitle[] = "dash-test";
constexpr int kWidth = 900;
constexpr int kHeight = 700;
// En dash, em dash, minus sign.
const char* const kDashes[] = {"\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x88\x92"};

// One dash as drawn: where (in points) and, once the screen was read, the
// brightest pixel found in its box.
struct Drawn {
  float zoom = 1.0f;
  std::string text;
  FontId font;
  ImVec2 min, max;
  int brightest = -1;
};

// Draws rows of dashes in a few families and sizes, each row moved down by
// a fraction of a pixel more than the last, at each zoom in turn; once the
// fonts are baked for a zoom, reads the window back from the X server.
class DashApp final : public GuiApp {
 public:
  DashApp(std::string display, std::vector<float> zooms, std::vector<Drawn>& out)
      : display_(std::move(display)), zooms_(std::move(zooms)), out_(out) {}

  void raw_input_hook(WindowHost& host) override {
    if (step_ < zooms_.size()) host.set_zoom(zooms_[step_]);
  }

  void update(WindowHost& host) override {
    host.request_repaint();
    if (step_ >= zooms_.size()) {
      host.close();
      return;
    }
    // The window shows the last frame, drawn for this zoom with the fonts
    // baked for it once no bake has been due for a few frames: read it
    // before drawing the next.
    settled_ = fonts_need_build() || font_scale_settles_in() ? 0 : settled_ + 1;
    if (settled_ > 3) {
      read_screen();
      ++step_;
      settled_ = 0;
    }
    draw(step_ < zooms_.size() ? zooms_[step_] : 1.0f);
  }

  std::array<float, 4> clear_color() const override { return {0.0f, 0.0f, 0.0f, 1.0f}; }

 private:
  void draw(float zoom) {
    drawn_.clear();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 1));
    ImGui::Begin("##dashes", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    ImGui::PopStyleColor();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const FontId fonts[] = {{FontFamily::Proportional, kTextBody}, {FontFamily::Proportional, kTextSmall},
                            {FontFamily::Monospace, kTextMonospace}, {FontFamily::Bold, kTextBody}};
    for (int row = 0; row < 24; ++row) {
      // 26.13 points apart: the rows fall on every fraction of a pixel.
      const float y = 8.0f + static_cast<float>(row) * 26.13f;
      float x = 8.0f + static_cast<float>(row) * 0.29f;
      for (const FontId& font : fonts) {
        for (const char* dash : kDashes) {
          const ImVec2 size = text_size(font, dash);
          draw_text(list, font, ImVec2(x, y), IM_COL32_WHITE, dash);
          drawn_.push_back(Drawn{zoom, dash, font, ImVec2(x, y), ImVec2(x + size.x, y + size.y)});
          x += size.x + 11.37f;
        }
      }
    }
    ImGui::End();
  }

  void read_screen() {
    if (window_.empty()) window_ = test::find_window(display_, kTitle, std::chrono::seconds(10));
    std::string error;
    const std::optional<test::Image> image = test::capture_window(display_, window_, &error);
    if (!image) {
      ADD_FAILURE() << "no picture of the window: " << error;
      return;
    }
    // Points to pixels: the display is the window's pixels over the zoom.
    const float sx = static_cast<float>(image->width) / ImGui::GetIO().DisplaySize.x;
    const float sy = static_cast<float>(image->height) / ImGui::GetIO().DisplaySize.y;
    for (Drawn& d : drawn_) {
      d.brightest = 0;
      for (int y = static_cast<int>(std::floor(d.min.y * sy)); y < static_cast<int>(std::ceil(d.max.y * sy)); ++y) {
        for (int x = static_cast<int>(std::floor(d.min.x * sx)); x < static_cast<int>(std::ceil(d.max.x * sx)); ++x) {
          const test::Pixel p = image->at(x, y);
          d.brightest = std::max({d.brightest, static_cast<int>(p.r), static_cast<int>(p.g), static_cast<int>(p.b)});
        }
      }
      out_.push_back(d);
    }
  }

  std::string display_;
  std::vector<float> zooms_;
  std::vector<Drawn>& out_;
  std::vector<Drawn> drawn_;
  std::string window_;
  std::size_t step_ = 0;
  int settled_ = 0;
};

TEST(TextPixels, DashesLeaveSharpInkAtEveryOffsetAndZoom) {
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::ScopedEnv display("DISPLAY", xvfb.display());
  test::LanguageGuard language{Language::English};
  const std::vector<float> zooms = {1.0f, 0.95f, 0.9f, 0.862f, 0.8f, 0.76f, 0.75f};
  std::vector<Drawn> drawn;
  WindowOptions options;
  options.title = kTitle;
  options.width = kWidth;
  options.height = kHeight;
  const Status<std::string> run = run_gui(options, [&](WindowHost&) {
    apply_theme();
    return std::make_unique<DashApp>(xvfb.display(), zooms, drawn);
  });
  ASSERT_TRUE(run.ok()) << run.error();
  ASSERT_EQ(drawn.size(), zooms.size() * 24 * 4 * 3);
  int missing = 0;
  // The brightest pixel of each dash in each font and zoom, over the rows.
  std::map<std::string, std::pair<int, int>> range;
  for (const Drawn& d : drawn) {
    const std::string what = d.text + " in family " + std::to_string(static_cast<int>(d.font.family)) + " at " +
                             std::to_string(d.font.size) + " points, zoom " + std::to_string(d.zoom);
    // White ink on black: a dash that vanished leaves its box black.
    if (d.brightest < 64 && ++missing <= 10) {
      ADD_FAILURE() << "no ink for " << what << " at (" << d.min.x << ", " << d.min.y << ")";
    }
    auto [it, added] = range.try_emplace(what, d.brightest, d.brightest);
    it->second.first = std::min(it->second.first, d.brightest);
    it->second.second = std::max(it->second.second, d.brightest);
  }
  // Drawn one texel to one pixel on whole pixels, a dash looks the same
  // wherever it stands; sampled between texels it is greyer on some rows.
  for (const auto& [what, minmax] : range) {
    EXPECT_LE(minmax.second - minmax.first, 8) << what << ": brightest pixel from " << minmax.first << " to "
                                               << minmax.second << " over the rows";
  }
}

// Draws a few frames at zoom 1, notes what they were drawn at, then ends.
class ProbeApp final : public GuiApp {
 public:
  struct Seen {
    ImVec2 display;
    float pixel_scale = 0.0f;
    ImVec2 text;
    std::optional<test::Image> image;
  };
  ProbeApp(std::string display, Seen& seen) : display_(std::move(display)), seen_(seen) {}
  void raw_input_hook(WindowHost& host) override { host.set_zoom(1.0f); }
  void update(WindowHost& host) override {
    host.request_repaint();
    if (++frames_ == 5) {
      seen_.display = ImGui::GetIO().DisplaySize;
      seen_.pixel_scale = font_pixel_scale();
      seen_.text = text_size(FontId{FontFamily::Proportional, kTextBody}, "Cue");
      std::string error;
      seen_.image = test::capture_window(display_, test::find_window(display_, kTitle, std::chrono::seconds(10)), &error);
      host.close();
    }
  }
  std::array<float, 4> clear_color() const override { return {0.0f, 0.0f, 0.0f, 1.0f}; }

 private:
  std::string display_;
  Seen& seen_;
  int frames_ = 0;
};

TEST(TextPixels, ADesktopAtTwiceTheDensityGetsTwiceTheWindowAndText) {
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::ScopedEnv display("DISPLAY", xvfb.display());
  test::LanguageGuard language{Language::English};
  struct Case {
    int dpi;
    float scale;
  };
  for (const Case c : {Case{96, 1.0f}, Case{192, 2.0f}, Case{144, 1.5f}}) {
    // What a desktop sets for its text scale, read by the window system when
    // it starts.
    ASSERT_TRUE(xvfb.set_resources("Xft.dpi:\t" + std::to_string(c.dpi) + "\n"));
    ProbeApp::Seen seen;
    WindowOptions options;
    options.title = kTitle;
    options.width = 500;
    options.height = 300;
    const Status<std::string> run = run_gui(options, [&](WindowHost&) {
      apply_theme();
      return std::make_unique<ProbeApp>(xvfb.display(), seen);
    });
    ASSERT_TRUE(run.ok()) << run.error();
    // The window takes the layout's points times the desktop's scale in
    // pixels; the layout still has its points, and the text is baked for
    // the pixels they cover.
    ASSERT_TRUE(seen.image) << c.dpi;
    EXPECT_NEAR(seen.image->width, 500 * c.scale, 1.0) << c.dpi;
    EXPECT_NEAR(seen.image->height, 300 * c.scale, 1.0) << c.dpi;
    EXPECT_NEAR(seen.display.x, 500.0f, 1.0f) << c.dpi;
    EXPECT_NEAR(seen.display.y, 300.0f, 1.0f) << c.dpi;
    EXPECT_NEAR(seen.pixel_scale, c.scale, 0.01f) << c.dpi;
    EXPECT_GT(seen.text.x, 20.0f) << c.dpi;
  }
}

}  // namespace
}  // namespace orvane

#endif
