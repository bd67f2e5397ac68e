/*
 * Finds replacement glyphs in the last frame a UiDriver drew by reading the raw vertices of its
 * ImGui draw lists. missing_glyphs switches to the driver's context, takes the texture rectangle
 * of each font's visible fallback glyph and slides over every list's vertex buffer looking for
 * four vertices in a row whose UVs all lie in one of them. Each hit gets its screen box, the
 * smallest recorded item under its centre and the characters of that item's texts its font lacks.
 * describe turns the hits into message lines and expect_all_glyphs fails the test with them.
 */
#include "support/ui/glyph_check.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "util/utf8.h"

namespace orvane::test {
namespace {

struct Replacement {
  const ImFont* font = nullptr;
  ImVec2 uv_min;
  ImVec2 uv_max;
  // Bounds are inclusive, so a UV on the rectangle's edge still counts.
  bool holds(ImVec2 uv) const {
    return uv.x >= uv_min.x && uv.x <= uv_max.x && uv.y >= uv_min.y && uv.y <= uv_max.y;
  }
};

// The replacement glyph of every font of the atlas that draws one (a font
// whose replacement is the blank space draws nothing to find).
std::vector<Replacement> replacements(const ImFontAtlas& atlas) {
  std::vector<Replacement> out;
  for (const ImFont* font : atlas.Fonts) {
    const ImFontGlyph* g = font->FallbackGlyph;
    // A font with no fallback glyph, or an invisible one, gives nothing to look for.
    if (!g || !g->Visible) continue;
    out.push_back(Replacement{font, ImVec2(g->U0, g->V0), ImVec2(g->U1, g->V1)});
  }
  return out;
}

// The smallest recorded item whose rectangle holds `p`.
const ui::RecordedItem* item_at(const std::vector<ui::RecordedItem>& items, ImVec2 p) {
  const ui::RecordedItem* best = nullptr;
  float best_area = 0.0f;
  for (const ui::RecordedItem& item : items) {
    // Edges count as inside; of equal areas the first item wins.
    if (p.x < item.min.x || p.x > item.max.x || p.y < item.min.y || p.y > item.max.y) continue;
    const float area = (item.max.x - item.min.x) * (item.max.y - item.min.y);
    // A point on a 80×20 button inside a 400×300 window picks the button: 1600 is less than
    // 120000.
    if (!best || area < best_area) {
      best = &item;
      best_area = area;
    }
  }
  return best;
}

// The characters of `text` that `font` has no glyph for.
std::string lacking(const ImFont& font, std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    // decode_utf8 sets len to the bytes the character took, so i moves to the next one.
    const char32_t c = decode_utf8(text, i, len);
    i += len;
    // Control characters such as a newline draw no glyph and are skipped.
    if (c < 0x20) continue;
    // A character above U+FFFF always counts as lacking, since it cannot be asked for as an
    // ImWchar.
    const bool has = c <= 0xFFFF && font.FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
    // A character whose bytes are already in out is skipped: "ééx" with no é gives "é".
    if (!has && out.find(std::string_view(text.data() + i - len, len)) == std::string::npos) append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::vector<MissingGlyph> missing_glyphs(const UiDriver& ui) {
  std::vector<MissingGlyph> out;
  // Restored before each return, so the caller keeps its own current context.
  ImGuiContext* saved = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ui.context());
  const ImDrawData* data = ImGui::GetDrawData();
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // Before any frame there is no valid draw data, and nothing is reported.
  if (!data || !data->Valid || !atlas) {
    ImGui::SetCurrentContext(saved);
    return out;
  }
  const std::vector<Replacement> boxes = replacements(*atlas);
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    const ImVector<ImDrawVert>& v = list->VtxBuffer;
    // A glyph is four vertices in a row whose texture coordinates all lie on
    // the glyph's place in the atlas (also when clipped, which only moves
    // them inward).
    for (int i = 0; i + 3 < v.Size;) {
      const Replacement* box = nullptr;
      for (const Replacement& r : boxes) {
        if (r.holds(v[i].uv) && r.holds(v[i + 1].uv) && r.holds(v[i + 2].uv) && r.holds(v[i + 3].uv)) {
          box = &r;
          break;
        }
      }
      // On a miss the scan moves one vertex on, so a quad starting at any offset is found; a hit
      // skips its four.
      if (!box) {
        ++i;
        continue;
      }
      MissingGlyph m;
      m.font = box->font->GetDebugName();
      // The box is the smallest rectangle holding all four vertex positions.
      m.min = m.max = v[i].pos;
      for (int k = 1; k < 4; ++k) {
        m.min = ImVec2(std::min(m.min.x, v[i + k].pos.x), std::min(m.min.y, v[i + k].pos.y));
        m.max = ImVec2(std::max(m.max.x, v[i + k].pos.x), std::max(m.max.y, v[i + k].pos.y));
      }
      const ImVec2 centre((m.min.x + m.max.x) * 0.5f, (m.min.y + m.max.y) * 0.5f);
      // A glyph over no recorded item leaves item and chars empty.
      if (const ui::RecordedItem* item = item_at(ui.items(), centre)) {
        m.item = item->kind + " \"" + item->id_text + "\"";
        // The shown text is added only when it differs from the id.
        if (!item->text.empty() && item->text != item->id_text) m.item += " \"" + item->text + "\"";
        // Label and text are checked together against the font that drew the box.
        m.chars = lacking(*box->font, item->label + item->text);
      }
      out.push_back(std::move(m));
      i += 4;
    }
  }
  ImGui::SetCurrentContext(saved);
  return out;
}

std::string describe(const std::vector<MissingGlyph>& missing) {
  std::string out;
  for (const MissingGlyph& m : missing) {
    char where[96];
    // Positions are rounded to whole points, e.g. "(10, 20)-(17, 33)".
    std::snprintf(where, sizeof where, "(%.0f, %.0f)-(%.0f, %.0f)", static_cast<double>(m.min.x),
                  static_cast<double>(m.min.y), static_cast<double>(m.max.x), static_cast<double>(m.max.y));
    out += "  replacement glyph of " + m.font + " at " + where;
    // The item and lacking characters join the line only when known.
    if (!m.item.empty()) out += " in " + m.item;
    if (!m.chars.empty()) out += ", lacking \"" + m.chars + "\"";
    out += "\n";
  }
  return out;
}

void expect_all_glyphs(const UiDriver& ui, std::string_view where) {
  const std::vector<MissingGlyph> missing = missing_glyphs(ui);
  // An empty `where` names the state "the last frame".
  EXPECT_TRUE(missing.empty()) << (where.empty() ? std::string("the last frame") : std::string(where)) << " drew "
                               << missing.size() << " character(s) without a glyph:\n"
                               << describe(missing);
}

}  // namespace orvane::test
