/*
 * Draws the window that turns an Arena save file, or a live read of the current deck, into cues.
 * The operator chooses a save and a deck, ticks the columns to schedule and sets two options, then
 * sees a preview grid. The buttons here only set requests on the window (choose, reload,
 * add_request, fill_request) and change its choices (deck, ticked columns, options); acting on
 * them is left to whoever owns the window. Derived data comes from arena_save_frame, which is
 * called again after each control that can change it, so the same frame already shows the result.
 * The body scrolls in a child window whose height leaves room for the action rows, measured in the
 * previous frame and kept in ImGui's state storage.
 */
#include "panels/arena_save_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/arena_save.h"
#include "app/shared_lists.h"
#include "arena/generate.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "panels/panel_parts.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/ui.h"
#include "theme/widgets.h"

namespace orvane {
namespace {

using std::chrono::seconds;

// Font size for the smaller texts: the column ticks, the live read line and the column
// instructions.
constexpr float kCaptionSize = 12.5f;

// A check box whose text wraps inside the window; a click on the text
// toggles it too.
bool wrapped_checkbox(const char* id, std::string_view text, bool& value, float size = kTextBody) {
  FontScope font(FontFamily::Proportional, size);
  // The box is drawn with only its ID as its label, so the text can be drawn after it and wrap.
  bool changed = ImGui::Checkbox(id, &value);
  const std::string label = std::string(text) + id;
  // Recorded under the visible text plus the ID, with its on or off state.
  ui::record_last_item("checkbox", label, true, value ? "on" : "off");
  ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
  // Resets the line's text baseline offset, so the wrapped text starts at the top of the line
  // instead of being lowered to the box's baseline.
  ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0f;
  ui::text_wrapped(text, palette::text_main, size);
  // The text is not part of the Checkbox, so a click on it is turned into a toggle here.
  if (ImGui::IsItemClicked()) {
    value = !value;
    changed = true;
  }
  return changed;
}

// One cell of the preview grid.
void cell_text(std::string_view text, Rgba colour, bool monospace) {
  // Monospace cells draw the raw text inside a probe and record it with its colour; others go
  // through ui::text.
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

// Clear leaves the switch, so the final return covers it and any value the cases do not list.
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

// Clear all has no target, so its cell is empty.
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
    ui::text(utf8_of(window.path->filename()), palette::strong_text);
  } else {
    ui::text(tr("（還沒選）", "(none chosen)"), palette::strong_text);
  }
  ImGui::SameLine();
  const std::string choose = std::string(tr("選擇…", "Choose…")) + "##save";
  // Only sets a request; the file dialog is opened elsewhere.
  if (ui::button(choose.c_str()).clicked) window.choose_requested = true;
  // Reload is offered only once a save has been chosen.
  if (window.path) {
    ImGui::SameLine();
    const std::string reload = std::string(tr("重新讀取", "Reload")) + "##save";
    const bool clicked = ui::button(reload.c_str()).clicked;
    ui::hover_text(tr("在 Arena 存檔（Ctrl+S）之後按這個", "Press this after saving in Arena (Ctrl+S)"));
    if (clicked) window.reload_requested = true;
  }
  if (save_reading(window)) {
    // The save is read on a job thread: the window goes on meanwhile.
    ImGui::SameLine();
    ui::text(tr("正在讀取存檔…", "Reading the save…"), palette::text_dim);
  } else if (window.notice_at && now - *window.notice_at < seconds(4)) {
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
  // With a result, shows its deck, clip count and time. With neither a result nor an error, shows
  // "Reading…". With an error, nothing is shown here; the body shows the error under this row.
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

void deck_row(ArenaSaveWindow& window, const AppState& app, const std::vector<std::uint32_t>& decks) {
  ImGui::AlignTextToFramePadding();
  ui::text("Deck", palette::text_dim);
  ImGui::SameLine();
  constexpr float kDeckComboWidth = 260.0f;
  const std::string label = deck_label(window, app, window.deck);
  // The room left of the combo's arrow: the combo width minus the arrow button (one frame height),
  // the padding and 1 point.
  const std::string shown =
      ui::fit_text(label, kDeckComboWidth - ImGui::GetFrameHeight() - ImGui::GetStyle().FramePadding.x - 1.0f);
  const bool open = ui::begin_combo("##deck", shown, kDeckComboWidth, true,
                                    shown != label ? std::string_view(label) : std::string_view());
  // A cut label shows whole on hover while the combo is closed.
  if (!open && shown != label) ui::hover_text(label);
  if (open) {
    for (const std::uint32_t deck : decks) {
      // A deck's name is Arena's: drawn whole, whatever it holds.
      const std::string item_id = "##deck-" + std::to_string(deck);
      // A new deck is stored at once; the body then rebuilds the frame, so its columns appear in
      // the same frame.
      if (ui::selectable_text(deck_label(window, app, deck), item_id.c_str(), deck == window.deck)) window.deck = deck;
    }
    ImGui::EndCombo();
  }
}

void column_ticks(ArenaSaveWindow& window, ArenaSaveFrame& frame) {
  ui::text(tr("勾選要排的 column（同一首歌連續的幾段）",
              "Tick the columns to schedule (consecutive sections of one song)"),
           palette::text_dim, kCaptionSize);
  FontScope font(FontFamily::Proportional, kCaptionSize);
  const ImGuiStyle& style = ImGui::GetStyle();
  // A save may hold thousands of columns: their widths are measured once,
  // the rows they wrap into are laid out once per width, and only the rows
  // in sight are drawn.
  if (frame.tick_widths.size() != frame.columns.size() || frame.tick_font != ImGui::GetFontSize()) {
    frame.tick_widths.clear();
    for (const ColumnTick& tick : frame.columns) {
      // A tick's width is the box (one frame height), the inner spacing and the label's text
      // width.
      frame.tick_widths.push_back(ImGui::GetFrameHeight() + style.ItemInnerSpacing.x +
                                  ImGui::CalcTextSize(tick.label.c_str()).x);
    }
    frame.tick_font = ImGui::GetFontSize();
    frame.tick_rows_width = -1.0f;
  }
  // The row wraps: a box that does not fit beside the last one starts a new line.
  const float width = ImGui::GetWindowContentRegionMax().x - ImGui::GetCursorPosX();
  if (frame.tick_rows_width != width) {
    frame.tick_rows.clear();
    float x = 0.0f;
    for (std::size_t i = 0; i < frame.tick_widths.size(); ++i) {
      // With width 300, spacing 8 and three ticks of 100: tick 0 opens a row (x = 100), tick 1
      // fits (x = 208), and tick 2 would reach 316, so it opens a row and tick_rows = {0, 2}. Tick
      // 0 always opens a row, even when it is wider than the line.
      if (i > 0 && x + style.ItemSpacing.x + frame.tick_widths[i] <= width) {
        x += style.ItemSpacing.x + frame.tick_widths[i];
      } else {
        frame.tick_rows.push_back(i);
        x = frame.tick_widths[i];
      }
    }
    frame.tick_rows_width = width;
  }
  ImGuiListClipper clipper;
  // Every row is one frame height plus spacing tall, so the clipper can skip the rows out of sight
  // without drawing them.
  clipper.Begin(static_cast<int>(frame.tick_rows.size()), ImGui::GetFrameHeightWithSpacing());
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      const std::size_t first = frame.tick_rows[static_cast<std::size_t>(row)];
      // A row ends where the next row starts; the last row ends at the column count.
      const std::size_t end = static_cast<std::size_t>(row) + 1 < frame.tick_rows.size()
                                  ? frame.tick_rows[static_cast<std::size_t>(row) + 1]
                                  : frame.columns.size();
      for (std::size_t i = first; i < end; ++i) {
        if (i > first) ImGui::SameLine();
        const ColumnTick& tick = frame.columns[i];
        // A label wider than a whole line is cut short, whole as its hover
        // text.
        const bool wide = frame.tick_widths[i] > width;
        const float box = ImGui::GetFrameHeight() + style.ItemInnerSpacing.x;
        const std::string shown = wide ? ui::fit_text(tick.label, std::max(width - box - 1.0f, 1.0f)) : tick.label;
        // The clips' names are the save's: drawn whole, whatever they hold.
        const std::string id = "##col-" + std::to_string(tick.column);
        // A copy for the checkbox; the ticked set is updated only when it reports a toggle.
        bool ticked = window.ticked.contains(tick.column);
        const bool toggled = ui::checkbox_text(shown, id.c_str(), ticked).changed;
        if (shown != tick.label) {
          ui::note_last_text_full(tick.label);
          ui::hover_text(tick.label);
        }
        if (toggled) {
          if (ticked) {
            window.ticked.insert(tick.column);
          } else {
            window.ticked.erase(tick.column);
          }
        }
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
  // Five columns: time, action, target, latest end time and label.
  if (ImGui::BeginTable("##preview-grid", 5, ImGuiTableFlags_SizingFixedFit)) {
    // Only the rows in sight are drawn.
    ImGuiListClipper clipper;
    // No row height is given, so the clipper measures the first row it draws.
    clipper.Begin(static_cast<int>(preview.cues.size()));
    while (clipper.Step()) {
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      const std::size_t i = static_cast<std::size_t>(row);
      const Cue& cue = preview.cues[i];
      // Duplicates stay in the grid, dimmed and labelled as already in the list, but are not
      // added.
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
        // The end cell shows max_text over the layers' end times, dimmed, whatever the row's
        // colour.
        cell_text(tr_format_ends_at(max_text(times, std::string())), palette::text_dim, true);
      }
      ImGui::TableNextColumn();
      cell_text(duplicate ? tr_format_already_in_list(cue.label) : cue.label, colour, false);
      }
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

void add_generated_cues_button(ArenaSaveWindow& window, const ArenaSavePreview& preview) {
  // Only cues that are not duplicates are counted; the button is disabled when the count is zero.
  const std::size_t n = preview.cues.size() - preview.duplicates;
  const std::string label = tr_format_add_to_cue_list(static_cast<std::int64_t>(n)) + "##add-generated";
  // At least 150 points wide, otherwise the visible part of the label plus both button margins.
  const float width = std::max(150.0f, text_size(FontId{FontFamily::Proportional, kTextButton},
                                                 ui::visible_label(label)).x + 2.0f * kButtonMargin.x);
  // All three button states get the accent colour, so hovering does not change it; the four pushes
  // match PopStyleColor(4).
  ImGui::PushStyleColor(ImGuiCol_Button, palette::accent.vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, palette::accent.vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, palette::accent.vec4());
  ImGui::PushStyleColor(ImGuiCol_Text, palette::on_accent_text.vec4());
  const bool clicked = ui::button(label.c_str(), n > 0, ImVec2(width, 32.0f)).clicked;
  ImGui::PopStyleColor(4);
  if (clicked) {
    // The cues that are not duplicates, in preview order, handed over as a request.
    std::vector<Cue> cues;
    for (std::size_t i = 0; i < preview.cues.size(); ++i) {
      if (!preview.duplicate[i]) cues.push_back(preview.cues[i]);
    }
    window.add_request = std::move(cues);
  }
  ImGui::SameLine();
  panel::row_note(tr("加入後可以用 Ctrl+Z 復原；同一批會標同一個顏色", "Ctrl+Z undoes it; one batch gets one colour"),
                  palette::text_dim, kTextSmall, 32.0f);
}

void fill_end_times_button(ArenaSaveWindow& window, const ArenaSavePreview& preview) {
  const std::string label =
      tr_format_fill_end_times_button(static_cast<std::int64_t>(preview.fill.size())) + "##fill-ends";
  const bool clicked = ui::button(label.c_str(), !preview.fill.empty()).clicked;
  ui::hover_text(tr("依這個存檔，幫表上每一個「播放 column / 播放單一 clip」填上各層的播完時間",
                    "Using this save, fill in each layer's end time for every Play column / Play clip cue in the "
                    "list"));
  // A copy of the preview's fill list; the button is disabled while that list is empty.
  if (clicked) window.fill_request = preview.fill;
  ImGui::SameLine();
  panel::row_note(tr("表上 cue 的 deck/layer/格 要和存檔對得上", "Listed cues' deck/layer/slot must match the save"),
                  palette::text_dim, kTextSmall, kInteractHeight);
}

// Everything above the two action rows; the preview when there are clips
// to show.
const ArenaSavePreview* arena_save_body(ArenaSaveWindow& window, AppState& app, const WorkerStatus& status,
                                        AppTime now) {
  // Everything taken from the clips and the show is made again only after a
  // change: a frame costs the same with ten clips as with 200,000.
  ArenaSaveFrame& frame = arena_save_frame(window, app, status);
  const ArenaSaveView& view = frame.view;

  save_file_row(window, now);
  if (window.saved_at_text) {
    const std::string text = window.read_live && window.live_result
                                 ? tr_format_save_time_live_deck(*window.saved_at_text, window.live_result->result.deck)
                                 : tr_format_save_time_saved_only(*window.saved_at_text);
    ui::text_wrapped(text, palette::text_dim, kTextSmall);
  }
  // Warns when the save does not match the composition in app.composition_name.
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
  if (frame.difference_text) ui::text_wrapped(*frame.difference_text, palette::warn, kCaptionSize);

  // Without clips, the message appears only when a save is chosen, has no error and is not being
  // read; returning null leaves out the action rows.
  if (view.clips.empty()) {
    if (window.path && !window.error && !save_reading(window)) {
      ui::text(tr("這個存檔裡沒有用 SMPTE 的 clip", "No SMPTE clips in this save"), palette::text_dim);
    }
    return nullptr;
  }

  ImGui::Separator();
  deck_row(window, app, frame.decks);
  // A deck chosen just now shows its columns at once.
  column_ticks(window, arena_save_frame(window, app, status));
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

  // Made again when a tick or an option changed just now.
  const ArenaSavePreview& preview = arena_save_frame(window, app, status).preview;
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  // The count of preview cues and the view's frame rate.
  ui::text(tr_format_preview_count(static_cast<std::int64_t>(preview.cues.size()), view.fps));
  preview_rows(preview);
  return &preview;
}

}  // namespace

void arena_save_window(ArenaSaveWindow& window, AppState& app, const WorkerStatus& status) {
  const AppTime now = app.now();

  // The content scrolls in an area of its own above the two action rows,
  // which stay at the window's bottom edge, under its fixed title; the area
  // leaves them the height they took in the last frame.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID footer_key = ImGui::GetID("##arena-save-footer");
  // The action rows are drawn only when there are clips, so only then is room kept for them.
  const bool footer = !arena_save_frame(window, app, status).view.clips.empty();
  // The height measured in the last frame, or 100 points before the first measurement.
  const float footer_height = footer ? storage->GetFloat(footer_key, 100.0f) : 0.0f;
  // The body keeps at least 120 points even in a short window.
  const float body_height = std::max(ImGui::GetContentRegionAvail().y - footer_height, 120.0f);
  ImGui::BeginChild("##arena-save-body", ImVec2(0.0f, body_height), false);
  const ArenaSavePreview* preview = arena_save_body(window, app, status, now);
  ImGui::EndChild();
  // No preview means no action rows; the stored height is left as it was.
  if (!preview) return;

  const float top = ImGui::GetCursorPosY();
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  add_generated_cues_button(window, *preview);
  ImGui::Separator();
  fill_end_times_button(window, *preview);
  // The height the action rows took, from the top of the rows to the cursor plus one item spacing,
  // rounded up and kept for the next frame's body height.
  storage->SetFloat(footer_key, std::ceil(ImGui::GetCursorPosY() - top + ImGui::GetStyle().ItemSpacing.y));
}

}  // namespace orvane
