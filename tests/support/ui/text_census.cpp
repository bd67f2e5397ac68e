#include "support/ui/text_census.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <unordered_map>

namespace orvane::test {
namespace {

// The glyphs of the atlas by the texture rectangle they were packed into.
class GlyphIndex {
 public:
  explicit GlyphIndex(ImFontAtlas& atlas) {
    atlas.GetTexDataAsAlpha8(&pixels_, &width_, &height_);
    for (const ImFont* font : atlas.Fonts) {
      for (const ImFontGlyph& g : font->Glyphs) {
        if (!g.Visible) continue;
        const ImVec4 uv(g.U0, g.V0, g.U1, g.V1);
        exact_.emplace(key(g.U0, g.V0), uv);
        all_.push_back(uv);
      }
    }
  }

  enum class Match { None, Whole, Trimmed };

  // Whether the texture rectangle is a glyph's, whole or cut short; `whole`
  // gets the glyph's own rectangle.
  Match find(const ImVec4& uv, ImVec4& whole) const {
    auto [first, last] = exact_.equal_range(key(uv.x, uv.y));
    for (auto it = first; it != last; ++it) {
      if (it->second.z == uv.z && it->second.w == uv.w) {
        whole = uv;
        return Match::Whole;
      }
    }
    for (const ImVec4& g : all_) {
      if (uv.x >= g.x && uv.y >= g.y && uv.z <= g.z && uv.w <= g.w) {
        whole = g;
        return Match::Trimmed;
      }
    }
    return Match::None;
  }

  // The strongest coverage of the glyph `glyph` (texture rectangle) inside
  // the part [fx0, fx1) × [fy0, fy1) of it, as fractions of its size.
  int ink(const ImVec4& glyph, float fx0, float fy0, float fx1, float fy1) const {
    if (!pixels_) return 255;
    const float gx0 = glyph.x * width_, gy0 = glyph.y * height_;
    const float gw = (glyph.z - glyph.x) * width_, gh = (glyph.w - glyph.y) * height_;
    // A texel counts when a twentieth of it lies in the part.
    constexpr float kSliver = 0.05f;
    const int x0 = std::max(0, static_cast<int>(std::floor(gx0 + fx0 * gw + kSliver)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(gx0 + fx1 * gw - kSliver)));
    const int y0 = std::max(0, static_cast<int>(std::floor(gy0 + fy0 * gh + kSliver)));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(gy0 + fy1 * gh - kSliver)));
    int strongest = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) strongest = std::max(strongest, static_cast<int>(pixels_[y * width_ + x]));
    }
    return strongest;
  }

 private:
  static std::uint64_t key(float u, float v) {
    return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(u)) << 32) | std::bit_cast<std::uint32_t>(v);
  }
  std::unordered_multimap<std::uint64_t, ImVec4> exact_;
  std::vector<ImVec4> all_;
  unsigned char* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// Coverage below this (of 255) is the faint edge of antialiasing: cutting
// it off changes no letter.
constexpr int kInk = 48;

// The glyph quads among the vertices [begin, end) of `list`: four vertices
// of an axis-aligned rectangle whose texture rectangle lies in a glyph.
struct Quad {
  ImRect rect;
  ImVec4 uv;     // the part of the glyph drawn
  ImVec4 glyph;  // the glyph's whole texture rectangle
  bool trimmed = false;
};

std::vector<Quad> glyph_quads(const ImDrawList& list, int begin, int end, const GlyphIndex& glyphs) {
  std::vector<Quad> quads;
  const ImDrawVert* v = list.VtxBuffer.Data;
  end = std::min(end, list.VtxBuffer.Size);
  for (int i = begin; i + 3 < end;) {
    const ImDrawVert &a = v[i], &b = v[i + 1], &c = v[i + 2], &d = v[i + 3];
    const bool shape = a.pos.y == b.pos.y && b.pos.x == c.pos.x && c.pos.y == d.pos.y && d.pos.x == a.pos.x &&
                       a.pos.x < c.pos.x && a.pos.y < c.pos.y && a.uv.y == b.uv.y && b.uv.x == c.uv.x &&
                       c.uv.y == d.uv.y && d.uv.x == a.uv.x && a.uv.x < c.uv.x && a.uv.y < c.uv.y;
    if (!shape) {
      ++i;
      continue;
    }
    const ImVec4 uv(a.uv.x, a.uv.y, c.uv.x, c.uv.y);
    ImVec4 whole;
    const GlyphIndex::Match match = glyphs.find(uv, whole);
    if (match == GlyphIndex::Match::None) {
      ++i;
      continue;
    }
    quads.push_back(Quad{ImRect(a.pos, c.pos), uv, whole, match == GlyphIndex::Match::Trimmed});
    i += 4;
  }
  return quads;
}

int visible_glyphs(const ImFont* font, std::string_view text) {
  if (!font) return 0;
  int count = 0;
  const char* s = text.data();
  const char* end = text.data() + text.size();
  while (s < end) {
    unsigned int c = 0;
    const int len = ImTextCharFromUtf8(&c, s, end);
    s += len > 0 ? len : 1;
    if (c == '\n' || c == '\r') continue;
    const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c));
    if (g && g->Visible) ++count;
  }
  return count;
}

// More than half a point of overlap along both axes.
bool overlaps(const ImRect& a, const ImRect& b) {
  constexpr float kTolerance = 0.5f;
  return std::min(a.Max.x, b.Max.x) - std::max(a.Min.x, b.Min.x) > kTolerance &&
         std::min(a.Max.y, b.Max.y) - std::max(a.Min.y, b.Min.y) > kTolerance;
}

std::string quoted(const ui::DrawnText& t) {
  std::string joined;
  for (const std::string& p : t.parts) {
    if (!joined.empty() && !p.empty()) joined += " | ";
    joined += p;
  }
  return "\"" + joined + "\"";
}

std::string where(const ui::DrawnText& t) {
  std::ostringstream out;
  out << "[" << t.window << "] " << t.kind << " " << quoted(t);
  if (!t.id_text.empty() && t.id_text != t.parts.front()) out << " (" << t.id_text << ")";
  return out.str();
}

// A hover text of an item at the text's place that holds `whole`.
bool hover_holds(const std::vector<ui::RecordedItem>& items, const ui::DrawnText& t, std::string_view whole) {
  const ImRect at(t.min, t.max);
  for (const ui::RecordedItem& item : items) {
    if (item.kind != "hover") continue;
    if (!overlaps(ImRect(item.min, item.max), at) && !ImRect(item.min, item.max).Contains(at)) continue;
    if (item.text.find(whole) != std::string::npos) return true;
  }
  return false;
}

// Whether ink of the glyph drawn as `q` is lost: cut from its quad while
// drawing (the texture rectangle is part of the glyph's), or outside the
// clip rectangle its list draws it in.
bool glyph_cut(const GlyphIndex& glyphs, const Quad& q, const ImVec4& clip) {
  const ImVec4& g = q.glyph;
  const float gw = g.z - g.x, gh = g.w - g.y;
  if (!(gw > 0.0f) || !(gh > 0.0f)) return false;
  // The part drawn, as fractions of the glyph.
  float x0 = (q.uv.x - g.x) / gw, x1 = (q.uv.z - g.x) / gw;
  float y0 = (q.uv.y - g.y) / gh, y1 = (q.uv.w - g.y) / gh;
  // Less the part the clip rectangle hides.
  const float w = q.rect.GetWidth(), h = q.rect.GetHeight();
  if (w > 0.0f && h > 0.0f) {
    // Less than a point outside is within the rounding of the clip
    // rectangle to pixels.
    constexpr float kTolerance = 1.0f;
    const auto part = [](float outside, float size) {
      return outside > kTolerance ? std::clamp(outside / size, 0.0f, 1.0f) : 0.0f;
    };
    const float dx = x1 - x0, dy = y1 - y0;
    const float left = part(clip.x - q.rect.Min.x, w);
    const float right = part(q.rect.Max.x - clip.z, w);
    const float top = part(clip.y - q.rect.Min.y, h);
    const float bottom = part(q.rect.Max.y - clip.w, h);
    x0 += left * dx;
    x1 -= right * dx;
    y0 += top * dy;
    y1 -= bottom * dy;
  }
  if (x1 <= x0 || y1 <= y0) return glyphs.ink(g, 0.0f, 0.0f, 1.0f, 1.0f) >= kInk;
  return glyphs.ink(g, 0.0f, 0.0f, x0, 1.0f) >= kInk || glyphs.ink(g, x1, 0.0f, 1.0f, 1.0f) >= kInk ||
         glyphs.ink(g, 0.0f, 0.0f, 1.0f, y0) >= kInk || glyphs.ink(g, 0.0f, y1, 1.0f, 1.0f) >= kInk;
}

}  // namespace

std::vector<TextSeen> census(const std::vector<ui::DrawnText>& texts) {
  const GlyphIndex glyphs(*ImGui::GetIO().Fonts);
  std::vector<TextSeen> seen;
  seen.reserve(texts.size());
  for (const ui::DrawnText& t : texts) {
    TextSeen s;
    s.text = &t;
    s.in_view = t.min.y >= t.clip.y - 1.0f && t.max.y <= t.clip.w + 1.0f && t.max.y > t.min.y;
    for (const std::string& part : t.parts) s.expected += visible_glyphs(t.font, part);
    const std::vector<Quad> quads = t.list ? glyph_quads(*t.list, t.vtx_begin, t.vtx_end, glyphs) : std::vector<Quad>{};
    s.drawn = static_cast<int>(quads.size());
    for (const Quad& q : quads) {
      if (glyph_cut(glyphs, q, t.clip)) ++s.trimmed;
    }
    if (s.whole() && s.drawn == s.expected) {
      std::size_t q = 0;
      for (const std::string& part : t.parts) {
        const int n = visible_glyphs(t.font, part);
        ImRect ink(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (int k = 0; k < n && q < quads.size(); ++k, ++q) ink.Add(quads[q].rect);
        s.parts.push_back(n > 0 ? ink : ImRect());
      }
    }
    seen.push_back(std::move(s));
  }
  return seen;
}

std::vector<std::string> text_fit_problems(const std::vector<ui::DrawnText>& texts,
                                           const std::vector<ui::RecordedItem>& items) {
  std::vector<std::string> problems;
  const std::vector<TextSeen> seen = census(texts);
  for (const TextSeen& s : seen) {
    const ui::DrawnText& t = *s.text;
    if (!t.full.empty() && !t.editing && !hover_holds(items, t, t.full)) {
      problems.push_back(where(t) + ": shortened from \"" + t.full + "\" without a hover text holding it whole");
    }
    if (!s.in_view || s.whole() || t.editing) continue;
    std::ostringstream out;
    out << where(t) << ": cut, " << s.drawn << " of " << s.expected << " glyphs drawn, " << s.trimmed
        << " trimmed; laid out at x " << t.min.x << ".." << t.max.x << ", y " << t.min.y << ".." << t.max.y
        << ", clipped to x " << t.clip.x << ".." << t.clip.z << ", y " << t.clip.y << ".." << t.clip.w;
    problems.push_back(out.str());
  }

  // Ink that runs into other ink of the same window.
  std::map<const ImDrawList*, std::vector<std::pair<const TextSeen*, std::size_t>>> by_list;
  for (const TextSeen& s : seen) {
    if (!s.in_view) continue;
    for (std::size_t p = 0; p < s.parts.size(); ++p) {
      if (s.parts[p].GetWidth() > 0.0f) by_list[s.text->list].emplace_back(&s, p);
    }
  }
  for (const auto& [list, parts] : by_list) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        ImRect a = parts[i].first->parts[parts[i].second];
        ImRect b = parts[j].first->parts[parts[j].second];
        if (parts[i].first == parts[j].first) {
          // The lines of one wrapped text touch where accents stack; parts
          // of one text count only side by side on one line (a label and
          // its shortcut), where they keep a gap between them.
          const float shared = std::min(a.Max.y, b.Max.y) - std::max(a.Min.y, b.Min.y);
          if (shared < 0.5f * std::min(a.GetHeight(), b.GetHeight())) continue;
          constexpr float kGap = 8.0f;
          a.Expand(ImVec2(kGap * 0.5f, 0.0f));
          b.Expand(ImVec2(kGap * 0.5f, 0.0f));
          if (!overlaps(a, b)) continue;
          problems.push_back(where(*parts[i].first->text) + ": its parts stand closer than " +
                             std::to_string(static_cast<int>(kGap)) + " points");
          continue;
        }
        if (!overlaps(a, b)) continue;
        problems.push_back(where(*parts[i].first->text) + " overlaps " + where(*parts[j].first->text));
      }
    }
  }
  return problems;
}

}  // namespace orvane::test
