// The whole-window text check finds glyphs that lose ink to a clip
// rectangle, and only those: the faint antialiased edge of a glyph that
// stands a pixel over its window's edge is no cut letter.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "support/ui/ui_driver.h"
#include "theme/ui.h"

namespace orvane {
namespace {

struct Case {
  const char* name;
  float clip_left;  // the clip rectangle's left edge, from the text's
  bool cut;
};

TEST(TextCensus, ReportsInkLostToTheClipRectangleOnly) {
  const std::vector<Case> cases = {
      {"text inside its clip", -4.0f, false},
      {"half of the text clipped", 30.0f, true},
      {"the first letter's stem clipped", 3.0f, true},
  };
  for (const Case& c : cases) {
    test::UiDriver ui{ImVec2(400, 200)};
    ui.set_draw([&c] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 200));
      ImGui::Begin("##census", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::SetCursorScreenPos(ImVec2(100, 50));
      ImGui::PushClipRect(ImVec2(100 + c.clip_left, 0), ImVec2(400, 200), false);
      ui::text("Headline");
      ImGui::PopClipRect();
      ImGui::End();
    });
    ui.frames(3);
    const std::vector<std::string> problems = ui.text_fit_problems();
    EXPECT_EQ(!problems.empty(), c.cut) << c.name << ": " << (problems.empty() ? "" : problems.front());
  }
}

}  // namespace
}  // namespace orvane
