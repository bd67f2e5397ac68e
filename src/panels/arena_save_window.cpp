#include "panels/arena_save_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/arena_save.h"
#include "app/shared_lists.h"
#include "arena/generate.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "panels/panel_parts.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/ui.h"
#include "theme/widgets.h"

namespace orvane {
namespace {

using std::chrono::seconds;

constexpr float kCaptionSize = 12.5f;

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// A check box whose text wraps inside the window; a click on the text
// toggles it too.
bool wrapped_checkbox(const char* id, std::string_view text, bool& value, float size = kTextBody) {
  FontScope font(FontFamily::Proportional, size);
  bool changed = ImGui::Checkbox(id, &value);
  const std::string label = std::string(text) + id;
  ui::record_last_item("checkbox", label, true, value ? "on" : "off");
  ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
  ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0f;
  ui::text_wrapped(text, palette::text_main, size);
  if (ImGui::IsItemClicked()) {
    value = !value;
    changed = true;
  }
  return changed;
}

// One cell of the preview grid.
void cell_text(std::string_view text, Rgba colour, bool monospace) {
  if (monospace) {
    FontScope font(FontFamily::Monospace, kTextMonospace);
    ImGui::PushStyleColor(ImGuiCol_Text, colour.vec4());
    ui::TextProbe probe;
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    probe.done("text", text, {text});
    ImGui::PopStyleColor();
    ui::record_last_item("text", text, true, text, colour.u32());
  } else {
    ui::text(text, colour);
  }
}

std::string_view action_name(Action action) {
  switch (action) {
    case Action::Column:
      return tr("播放 column", "Play column");
    case Action::Clip:
      return tr("播放單一 clip", "Play clip");
    case Action::ClearLayer:
      return tr("清除這一層", "Clear layer");
    case Action::Clear:
      break;
  }
  return tr("清除全部", "Clear all");
}

std::string action_target(const Cue& cue) {
  switch (cue.action) {
    case Action::Clip:
      return tr_format_layer_slot(cue.layer, cue.column);
    case Action::ClearLayer:
      return "Layer " + std::to_string(cue.layer);
    case Action::Column:
      return "Column " + std::to_string(cue.column);
    case Action::Clear:
      break;
  }
  return {};
}

void save_file_row(ArenaSaveWindow& window, AppTime now) {
  ImGui::AlignTextToFramePadding();
  ui::text(tr("存檔", "Save file"), palette::text_dim);
  ImGui::SameLine();
  if (window.path) {
    ui::text(window.path->filename().string(), palette::strong_text);
  } else {
    ui::text(tr("（還沒選）", "(none chosen)"), palette::strong_text);
  }
  ImGui::SameLine();
  const std::string choose = std::string(tr("選擇…", "Choose…")) + "##save";
  if (ui::button(choose.c_str()).clicked) window.choose_requested = true;
  if (window.path) {
    ImGui::SameLine();
    const std::string reload = std::string(tr("重新讀取", "Reload")) + "##save";
    const bool clicked = ui::button(reload.c_str()).clicked;
    ui::hover_text(tr("在 Arena 存檔（⌘S）之後按這個", "Press this after saving in Arena (⌘S)"));
    if (clicked) {
      const std::filesystem::path path = *window.path;
      load_arena_save(window, path, now);
      window.notice_at = now;
      window.notice_manual = true;
    }
  }
  if (window.notice_at && now - *window.notice_at < seconds(4)) {
    ImGui::SameLine();
    ui::text(window.notice_manual
                 ? tr("✓ 已重新讀取", "✓ Reloaded")
                 : tr("✓ Arena 存檔有更新，已自動重新讀取", "✓ Arena save changed — reloaded automatically"),
             palette::accent);
  }
}

void live_deck_read_row(ArenaSaveWindow& window) {
  const std::string label =
      std::string(tr("目前的 deck 直接讀 Arena（不用存檔）", "Read the current deck straight from Arena (no save needed)")) +
      "##live";
  // Switched on again, a live read starts at once.
  if (ui::checkbox(label.c_str(), window.read_live).changed) window.live_started_at.reset();
  if (!window.read_live) return;
  if (window.live_result) {
    ImGui::SameLine();
    const arena::ClipReadResult& live = window.live_result->result;
    ui::text(tr_format_deck_live_from_arena(live.deck, static_cast<std::int64_t>(live.clips.size()),
                                            window.live_result->shown_at),
             palette::accent, kCaptionSize);
  } else if (!window.live_error) {
    ImGui::SameLine();
    ui::text(tr("讀取中…", "Reading…"), palette::text_dim, kCaptionSize);
  }
}

std::string difference_text(const SmpteDifference& difference) {
  std::string text = tr_format_unsaved_smpte_changes(difference.deck);
  for (const SmpteDifferenceClip& c : difference.added) {
    text += "\n" + tr_format_smpte_added_in_arena(c.column, c.layer, c.name);
  }
  for (const SmpteDifferenceClip& c : difference.removed) {
    text += "\n" + tr_format_smpte_removed_in_arena(c.column, c.layer, c.name);
  }
  return text;
}

void deck_row(ArenaSaveWindow& window, const AppState& app, const std::vector<std::uint32_t>& decks) {
  ImGui::AlignTextToFramePadding();
  ui::text("Deck", palette::text_dim);
  ImGui::SameLine();
  constexpr float kDeckComboWidth = 260.0f;
  const std::string label = deck_label(window, app, window.deck);
  const std::string shown =
      ui::fit_text(label, kDeckComboWidth - ImGui::GetFrameHeight() - ImGui::GetStyle().FramePadding.x - 1.0f);
  const bool open = ui::begin_combo("##deck", shown, kDeckComboWidth, true,
                                    shown != label ? std::string_view(label) : std::string_view());
  if (!open && shown != label) ui::hover_text(label);
  if (open) {
    for (const std::uint32_t deck : decks) {
      const std::string item = deck_label(window, app, deck) + "##deck-" + std::to_string(deck);
      if (ui::selectable(item.c_str(), deck == window.deck)) window.deck = deck;
    }
    ImGui::EndCombo();
  }
}

void column_ticks(ArenaSaveWindow& window, const ArenaSaveView& view) {
  ui::text(tr("勾選要排的 column（同一首歌連續的幾段）",
              "Tick the columns to schedule (consecutive sections of one song)"),
           palette::text_dim, kCaptionSize);
  FontScope font(FontFamily::Proportional, kCaptionSize);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  bool first = true;
  for (const std::uint32_t column : deck_columns(view.clips, window.deck)) {
    std::vector<arena::ClipTiming> clips;
    double start = 0;
    double end = 0;
    for (const arena::ClipTiming& c : view.clips) {
      if (c.deck != window.deck || c.column != column) continue;
      start = clips.empty() ? c.start : std::min(start, c.start);
      end = clips.empty() ? c.end : std::max(end, c.end);
      clips.push_back(c);
    }
    const std::string text = "Column " + std::to_string(column) + "   " +
                             arena::ms_to_timecode(std::max(start, 0.0), view.fps) + " – " +
                             arena::ms_to_timecode(std::max(end, 0.0), view.fps) + "   " +
                             join(clip_tag_texts(clips), "、");
    // The row wraps: a box that does not fit beside the last one starts a
    // new line; one wider than a whole line is cut short, whole as its hover
    // text.
    const float box = ImGui::GetFrameHeight() + style.ItemInnerSpacing.x;
    const float line = right - ImGui::GetCurrentWindow()->DC.CursorStartPos.x;
    const std::string shown = ui::fit_text(text, std::max(line - box - 1.0f, 1.0f));
    const std::string id = shown + "##col-" + std::to_string(column);
    const float width = box + ImGui::CalcTextSize(shown.c_str()).x;
    if (!first && ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <= right) ImGui::SameLine();
    first = false;
    bool ticked = window.ticked.contains(column);
    const bool toggled = ui::checkbox(id.c_str(), ticked).changed;
    if (shown != text) {
      ui::note_last_text_full(text);
      ui::hover_text(text);
    }
    if (toggled) {
      if (ticked) {
        window.ticked.insert(column);
      } else {
        window.ticked.erase(column);
      }
    }
  }
}

void preview_rows(const ArenaSavePreview& preview) {
  // As tall as its rows, at most the room left but 50 points, at least 170.
  float rows = 0.0f;
  {
    FontScope font(FontFamily::Proportional, kTextBody);
    rows = static_cast<float>(preview.cues.size()) * (ImGui::GetTextLineHeight() + 4.0f);
  }
  const float height = std::max(170.0f, std::min(rows, ImGui::GetContentRegionAvail().y - 50.0f));
  ImGui::BeginChild("##preview", ImVec2(0.0f, height), false);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9.0f, 2.0f));
  if (ImGui::BeginTable("##preview-grid", 5, ImGuiTableFlags_SizingFixedFit)) {
    for (std::size_t i = 0; i < preview.cues.size(); ++i) {
      const Cue& cue = preview.cues[i];
      const bool duplicate = preview.duplicate[i];
      const Rgba colour = duplicate ? palette::text_dim : palette::text_main;
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      cell_text(cue.time, colour, true);
      ImGui::TableNextColumn();
      cell_text(action_name(cue.action), colour, false);
      ImGui::TableNextColumn();
      cell_text(action_target(cue), colour, false);
      ImGui::TableNextColumn();
      if (!cue.ends.empty()) {
        std::vector<std::string> times;
        for (const LayerEnd& e : cue.ends) times.push_back(e.time);
        cell_text(tr_format_ends_at(max_text(times, std::string())), palette::text_dim, true);
      }
      ImGui::TableNextColumn();
      cell_text(duplicate ? tr_format_already_in_list(cue.label) : cue.label, colour, false);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

void add_generated_cues_button(ArenaSaveWindow& window, const ArenaSavePreview& preview) {
  const std::size_t n = preview.cues.size() - preview.duplicates;
  const std::string label = tr_format_add_to_cue_list(static_cast<std::int64_t>(n)) + "##add-generated";
  const float width = std::max(150.0f, text_size(FontId{FontFamily::Proportional, kTextButton},
                                                 ui::visible_label(label)).x + 2.0f * kButtonMargin.x);
  ImGui::PushStyleColor(ImGuiCol_Button, palette::accent.vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, palette::accent.vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, palette::accent.vec4());
  ImGui::PushStyleColor(ImGuiCol_Text, palette::on_accent_text.vec4());
  const bool clicked = ui::button(label.c_str(), n > 0, ImVec2(width, 32.0f)).clicked;
  ImGui::PopStyleColor(4);
  if (clicked) {
    std::vector<Cue> cues;
    for (std::size_t i = 0; i < preview.cues.size(); ++i) {
      if (!preview.duplicate[i]) cues.push_back(preview.cues[i]);
    }
    window.add_request = std::move(cues);
  }
  ImGui::SameLine();
  panel::row_note(tr("加入後可以用 ⌘Z 復原；同一批會標同一個顏色", "⌘Z undoes it; one batch gets one colour"),
                  palette::text_dim, kTextSmall, 32.0f);
}

void fill_end_times_button(ArenaSaveWindow& window, const ArenaSavePreview& preview) {
  const std::string label =
      tr_format_fill_end_times_button(static_cast<std::int64_t>(preview.fill.size())) + "##fill-ends";
  const bool clicked = ui::button(label.c_str(), !preview.fill.empty()).clicked;
  ui::hover_text(tr("依這個存檔，幫表上每一個「播放 column / 播放單一 clip」填上各層的播完時間",
                    "Using this save, fill in each layer's end time for every Play column / Play clip cue in the "
                    "list"));
  if (clicked) window.fill_request = preview.fill;
  ImGui::SameLine();
  panel::row_note(tr("表上 cue 的 deck/layer/格 要和存檔對得上", "Listed cues' deck/layer/slot must match the save"),
                  palette::text_dim, kTextSmall, kInteractHeight);
}

// Everything above the two action rows; the preview when there are clips
// to show.
std::optional<ArenaSavePreview> arena_save_body(ArenaSaveWindow& window, AppState& app, const ArenaSaveView& view,
                                                AppTime now) {

  save_file_row(window, now);
  if (window.saved_at_text) {
    const std::string text = window.read_live && window.live_result
                                 ? tr_format_save_time_live_deck(*window.saved_at_text, window.live_result->result.deck)
                                 : tr_format_save_time_saved_only(*window.saved_at_text);
    ui::text_wrapped(text, palette::text_dim, kTextSmall);
  }
  if (save_is_other_composition(window, app)) {
    ui::text_wrapped(tr_format_arena_other_composition(app.composition_name), palette::warn, kTextSmall);
  }
  if (window.error) ui::text_wrapped(*window.error, palette::danger);

  live_deck_read_row(window);
  if (window.read_live) {
    if (window.live_error) ui::text_wrapped(tr_format_live_read_failed(*window.live_error), palette::warn, kTextSmall);
    if (window.live_result && !window.live_result->result.skipped.empty()) {
      ui::text_wrapped(tr_format_skipped_no_length(window.live_result->result.skipped), palette::text_dim,
                       kTextSmall);
    }
  }
  if (view.difference) ui::text_wrapped(difference_text(*view.difference), palette::warn, kCaptionSize);

  if (view.clips.empty()) {
    if (window.path && !window.error) {
      ui::text(tr("這個存檔裡沒有用 SMPTE 的 clip", "No SMPTE clips in this save"), palette::text_dim);
    }
    return std::nullopt;
  }

  ImGui::Separator();
  const std::vector<std::uint32_t> decks = choose_save_deck(window, view.clips);
  deck_row(window, app, decks);
  column_ticks(window, view);
  wrapped_checkbox("##whole-column",
                   tr("第一個勾選的 column 用「播放 column」整排觸發（該 column 各層 in 點相同時才整排，不同就各層在"
                      "自己的 in 點單獨觸發；其餘各層在下一段開始時單層接續）",
                      "Fire the first ticked column as a whole column (only when all its layers share the same in "
                      "point, otherwise each layer fires at its own in point; other layers hand off one by one as "
                      "each next section starts)"),
                   window.whole_column);
  wrapped_checkbox("##clear-at-end",
                   tr("每個 clip 播完就清除那一層（Arena 取消選取，這裡也不再顯示播放中）",
                      "Clear each layer when its clip ends (deselected in Arena, and no longer shown as playing "
                      "here)"),
                   window.clear_at_end);

  ArenaSavePreview preview = arena_save_preview(window, app, view);
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ui::text(tr_format_preview_count(static_cast<std::int64_t>(preview.cues.size()), view.fps));
  preview_rows(preview);
  return preview;
}

}  // namespace

void arena_save_window(ArenaSaveWindow& window, AppState& app, const WorkerStatus& status) {
  const AppTime now = app.now();
  const ArenaSaveView view = arena_save_view(window, app, status);

  // The content scrolls in an area of its own above the two action rows,
  // which stay at the window's bottom edge, under its fixed title; the area
  // leaves them the height they took in the last frame.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID footer_key = ImGui::GetID("##arena-save-footer");
  const bool footer = !view.clips.empty();
  const float footer_height = footer ? storage->GetFloat(footer_key, 100.0f) : 0.0f;
  const float body_height = std::max(ImGui::GetContentRegionAvail().y - footer_height, 120.0f);
  ImGui::BeginChild("##arena-save-body", ImVec2(0.0f, body_height), false);
  std::optional<ArenaSavePreview> preview = arena_save_body(window, app, view, now);
  ImGui::EndChild();
  if (!preview) return;

  const float top = ImGui::GetCursorPosY();
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  add_generated_cues_button(window, *preview);
  ImGui::Separator();
  fill_end_times_button(window, *preview);
  storage->SetFloat(footer_key, std::ceil(ImGui::GetCursorPosY() - top + ImGui::GetStyle().ItemSpacing.y));
}

}  // namespace orvane
