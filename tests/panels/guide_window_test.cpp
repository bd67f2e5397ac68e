// The User guide window, driven headless: the section list, one scroll place
// per section that survives a language change, and the page for an index
// past the last section.

#include "panels/guide_window.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstring>

#include "app/guide_markup.h"
#include "app/guide_text.h"
#include "i18n/tr.h"
#include "support/ui/ui_driver.h"
#include "theme/fonts.h"
#include "theme/theme.h"

namespace orvane {
namespace {

class LanguageScope {
 public:
  LanguageScope() : saved_(current_language()) {}
  ~LanguageScope() { set_language(saved_); }

 private:
  Language saved_;
};

// The guide as the frame loop shows it: a window of the guide's first size
// holding the contents, with the fonts following the language.
struct Guide {
  test::UiDriver ui;
  std::size_t page = 0;
  Guide() {
    ui.set_before_frame([] {
      if (installed_fonts_language() != current_language()) install_fonts();
    });
    ui.set_draw([this] {
      ImGui::SetNextWindowPos(ImVec2(20, 20));
      ImGui::SetNextWindowSize(ImVec2(830, 560));
      ImGui::Begin("User guide###guide", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove);
      guide_window_content(page);
      ImGui::End();
    });
    ui.frames(3);
  }
  bool shows(std::string_view text) const {
    for (const std::string& t : ui.texts()) {
      if (t == text) return true;
    }
    return false;
  }
  // The scroll area of one page index, as the toolkit keeps it.
  ImGuiWindow* scroll_area(std::size_t index) const {
    const std::string part = "/help:" + std::to_string(index) + "_";
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      if (std::strstr(w->Name, part.c_str())) return w;
    }
    return nullptr;
  }
  // Turns the mouse wheel over the page.
  void scroll_page(float notches) {
    ui.move_to(ImVec2(600, 400));
    ui.io().MouseWheel = -notches;
    ui.frame();
    ui.frames(2);
  }
};

TEST(GuideWindow, ShowsTheChosenSectionWithTitleBodyAndAboutLine) {
  LanguageScope restore;
  set_language(Language::English);
  Guide g;
  EXPECT_TRUE(g.shows("What it does"));
  EXPECT_TRUE(g.shows("Orvane " ORVANE_VERSION "  ·  © The Orvane developers"));
  for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
    EXPECT_TRUE(g.ui.has(std::string(guide_section(i).title) + "##guide-" + std::to_string(i), "button")) << i;
  }

  g.ui.click("Quick start", "button");
  EXPECT_EQ(g.page, 1u);
  EXPECT_TRUE(g.shows("Quick start"));
  // A numbered item shows its text (without the marker) with the term first.
  EXPECT_TRUE(g.shows("Press “Start listening”: “LTC live” appears and the big timecode runs. "
                      "“Auto detect” is the recommended frame rate."));
  const ui::RecordedItem& item = g.ui.get("Press “Start listening”: “LTC live” appears and the big timecode runs. "
                                          "“Auto detect” is the recommended frame rate.", "text");
  EXPECT_EQ(item.colour, palette::strong_text.u32());
  // The section buttons share one width, at least 170 points, then the page
  // follows 14 points further.
  const ui::RecordedItem& nav = g.ui.get("Quick start", "button");
  EXPECT_GE(nav.max.x - nav.min.x, 170.0f);
  EXPECT_FLOAT_EQ(nav.max.y - nav.min.y, 30.0f);
  for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
    const ui::RecordedItem& other = g.ui.get(guide_section(i).title, "button");
    EXPECT_FLOAT_EQ(other.max.x - other.min.x, nav.max.x - nav.min.x) << i;
  }
  EXPECT_GE(item.min.x, nav.max.x + 14.0f);
}

TEST(GuideWindow, AnIndexPastTheLastSectionShowsTheLastOne) {
  LanguageScope restore;
  set_language(Language::English);
  for (std::size_t index : {std::size_t{13}, std::size_t{99}}) {
    Guide g;
    g.page = index;
    g.ui.frames(2);
    EXPECT_TRUE(g.shows("Troubleshooting")) << index;
    EXPECT_FALSE(g.shows("What it does")) << index;
    EXPECT_EQ(g.page, index);  // only a click changes the page
  }
}

TEST(GuideWindow, LanguageSwitchChangesEveryTextAtOnceAndKeepsEachSectionsScrollPlace) {
  LanguageScope restore;
  set_language(Language::TraditionalChinese);
  Guide g;
  g.ui.click("Cue 表", "button");
  ASSERT_EQ(g.page, 2u);
  g.scroll_page(5);
  ASSERT_TRUE(g.scroll_area(2));
  const float cue_list_place = g.scroll_area(2)->Scroll.y;
  EXPECT_GT(cue_list_place, 0.0f);

  g.ui.click("進階設定", "button");
  ASSERT_EQ(g.page, 10u);
  g.scroll_page(2);
  const float advanced_place = g.scroll_area(10)->Scroll.y;
  EXPECT_GT(advanced_place, 0.0f);
  EXPECT_NE(advanced_place, cue_list_place);

  for (Language language : {Language::Japanese, Language::English}) {
    set_language(language);
    g.ui.frames(2);
    const GuideSection shown = guide_section(10);
    EXPECT_TRUE(g.shows(shown.title));
    // Every line of the body is in the new language, none in the old one.
    for (const GuideLine& line : guide_lines(shown.body)) {
      if (line.kind == GuideLineKind::Item || line.kind == GuideLineKind::Paragraph ||
          line.kind == GuideLineKind::Heading) {
        EXPECT_TRUE(g.shows(line.text)) << line.text;
      }
    }
    EXPECT_FALSE(g.shows("在「設定 → 進階設定…」。每一項都附上預設值："));
    for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
      EXPECT_EQ(g.ui.get(std::string(guide_section(i).title) + "##guide-" + std::to_string(i), "button").label,
                guide_section(i).title);
    }
    EXPECT_FLOAT_EQ(g.scroll_area(10)->Scroll.y, advanced_place);
  }
  g.ui.click("The cue list", "button");
  EXPECT_EQ(g.page, 2u);
  EXPECT_FLOAT_EQ(g.scroll_area(2)->Scroll.y, cue_list_place);
}

// Each language has its own text of every section, with the same markup line
// for line as the English one.
TEST(GuideWindow, EveryLanguageHasEverySectionWithTheSameMarkup) {
  LanguageScope restore;
  auto section_in = [](Language language, std::size_t i) {
    set_language(language);
    return guide_section(i);
  };
  for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
    const GuideSection english = section_in(Language::English, i);
    const GuideSection chinese = section_in(Language::TraditionalChinese, i);
    const std::vector<GuideLine> reference = guide_lines(english.body);
    for (std::size_t l = 0; l < kLanguageCount; ++l) {
      const Language language = static_cast<Language>(l);
      if (language == Language::English) continue;
      const GuideSection s = section_in(language, i);
      // Without a translation, Simplified Chinese falls back to the
      // Traditional text and the others to the English one.
      EXPECT_NE(s.body, language == Language::SimplifiedChinese ? chinese.body : english.body) << l << " " << i;
      const std::vector<GuideLine> lines = guide_lines(s.body);
      ASSERT_EQ(lines.size(), reference.size()) << l << " " << i;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].kind, reference[k].kind) << l << " " << i << " " << lines[k].text;
        EXPECT_EQ(lines[k].marker, reference[k].marker) << l << " " << i << " " << lines[k].text;
      }
    }
  }
}

// The height of the Advanced settings scroll area for `rows` rows of 22
// points on a display `height` points high.
float advanced_area_height(float height, int rows) {
  test::UiDriver ui(ImVec2(1000, height));
  float area = 0;
  ui.set_draw([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("Advanced###adv", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    advanced_window_content([&] {
      for (int i = 0; i < rows; ++i) ImGui::Dummy(ImVec2(300, 22));
    });
    area = ImGui::GetItemRectSize().y;
    ImGui::End();
  });
  ui.frames(3);
  return area;
}

TEST(AdvancedWindowContent, GrowsToATableWiderThanItsFirstWidth) {
  test::UiDriver ui(ImVec2(1240, 840));
  float area = 0;
  bool resized = true;
  ui.set_draw([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("Advanced###adv", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    resized = advanced_window_content([&] {
      if (ImGui::BeginTable("##wide", 2, ImGuiTableFlags_SizingFixedFit, ImVec2(820, 0))) {
        ImGui::TableSetupColumn("##a", ImGuiTableColumnFlags_WidthFixed, 150);
        ImGui::TableSetupColumn("##b", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("label");
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("control");
        ImGui::EndTable();
      }
    });
    area = ImGui::GetItemRectSize().x;
    ImGui::End();
  });
  ui.frames(4);
  EXPECT_FLOAT_EQ(area, 820);
  EXPECT_FALSE(resized) << "settled";
}

TEST(AdvancedWindowContent, ShrinksToItsContentsUpToTheDisplayHeightLess140) {
  const float spacing = kItemSpacing.y;
  EXPECT_FLOAT_EQ(advanced_area_height(600, 5), 5 * 22 + 4 * spacing);
  EXPECT_FLOAT_EQ(advanced_area_height(600, 40), 600 - 140);
  // A short display still gives 240 points.
  EXPECT_FLOAT_EQ(advanced_area_height(300, 40), 240);
}

}  // namespace
}  // namespace orvane
