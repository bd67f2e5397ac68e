/*
 * Draws the pending modal dialogs: unsaved changes, a quit blocked by the show lock, and cue
 * deletion, along with the message box, the wrapped message text and the dialog buttons they
 * share. pending_modal_step reads app.pending, draws the matching dialog, and lets its buttons and
 * keys write a ModalResult. That result, with any close request, goes through modal_answer;
 * end_modal runs only if the modal began, and apply_modal_result runs every step.
 */
#include "panels/dialogs.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>

#include "i18n/messages.h"
#include "panels/cue_table.h"
#include "panels/window_frames.h"
#include "theme/fonts.h"
#include "theme/ui.h"
#include "theme/widgets.h"
#include "util/utf8.h"

namespace orvane {
namespace {

// Repeat is off, so a held key counts once and does not fire a dialog action again on later
// frames.
bool key_pressed(int key) { return ImGui::IsKeyPressed(key, false); }
bool enter_pressed() { return key_pressed(GLFW_KEY_ENTER) || key_pressed(GLFW_KEY_KP_ENTER); }
bool escape_pressed() { return key_pressed(GLFW_KEY_ESCAPE); }

// Only quitting or installing an update count as leaving; other actions keep the program running.
bool leaves_the_program(const AppAction& action) {
  return std::holds_alternative<AppAction::Quit>(action.value) ||
         std::holds_alternative<AppAction::InstallUpdate>(action.value);
}

// The buttons stand in one row from the dialog's left edge, 8 points apart.
class ButtonRow {
 public:
  // The spacing is pushed in the constructor and popped in the destructor, so a ButtonRow must
  // outlive every button drawn through it.
  ButtonRow() { ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, ImGui::GetStyle().ItemSpacing.y)); }
  ~ButtonRow() { ImGui::PopStyleVar(); }
  bool button(const char* id_text, DialogButtonLook look) {
    if (!first_) ImGui::SameLine();
    first_ = false;
    return dialog_button(id_text, look);
  }

 private:
  bool first_ = true;
};

}  // namespace

// Draws the content in a rounded, outlined panel box with 6 points of space below it.
void message_box(const std::function<void()>& content) {
  BoxStyle style;
  style.fill = palette::panel_bg;
  style.rounding = 10.0f;
  style.margin_x = 14.0f;
  style.margin_top = 10.0f;
  style.margin_bottom = 10.0f;
  style.stroke_width = 1.0f;
  style.stroke = palette::line_stroke;
  boxed(style, content);
  vspace(6.0f);
}

namespace {

// Characters of the scripts that are written without blanks between words.
bool unspaced_script(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters that may not begin a line, so no break is taken right before them.
bool closing_mark(char32_t c) {
  static constexpr std::u32string_view kMarks = U"、。，．：；！？）」』】〉》〕”’…ー々ぁぃぅぇぉっゃゅょァィゥェォッャュョ"
                                                U"\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF01\uFF1F";
  return kMarks.find(c) != std::u32string_view::npos;
}

// Characters that may not end a line, so no break is taken right after them.
bool opening_mark(char32_t c) {
  static constexpr std::u32string_view kMarks = U"（「『【〈《〔“‘\uFF08";
  return kMarks.find(c) != std::u32string_view::npos;
}

}  // namespace

// Splits text into lines no wider than `width`. Breaks go at spaces, at line feeds, or between
// characters where either side is in an unspaced script. A line is measured only when a non-space
// character is added, and never on its first character, so every line takes at least one character
// and the loop always moves on. Empty text gives one empty line.
std::vector<std::string_view> wrap_text_lines(std::string_view text, float width,
                                              const std::function<float(std::string_view)>& measure) {
  constexpr std::size_t kNone = std::string_view::npos;
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    // The last place before `i` where the line may end (`end`), and where
    // the next line then starts (`next`).
    std::size_t end = kNone, next = kNone, stop = kNone;
    bool line_feed = false;
    char32_t previous = 0;
    std::size_t i = start;
    while (i < text.size()) {
      std::size_t length = 0;
      const char32_t c = decode_utf8(text, i, length);
      if (c == U'\n') {
        end = i;
        next = i + length;
        line_feed = true;
        break;
      }
      // Notes the last break before `i`. At a space the line ends before it and the next line
      // starts after it; a script break keeps the character, so both point at `i`.
      if (i > start) {
        if (c == U' ') {
          end = i;
          next = i + length;
        } else if (!closing_mark(c) && !opening_mark(previous) && (unspaced_script(c) || unspaced_script(previous))) {
          end = i;
          next = i;
        }
      }
      // Example: with "ab cd" and room only for "ab", the space sets end 2 and next 3; adding "c"
      // overflows, so the line is "ab" and the next starts at "c".
      if (i > start && c != U' ' && measure(text.substr(start, i + length - start)) > width) {
        stop = i;
        break;
      }
      previous = c;
      i += length;
    }
    // A line feed ends the line before it and is dropped; text ending in a line feed therefore
    // ends with one empty line.
    if (line_feed) {
      lines.push_back(text.substr(start, end - start));
      start = next;
      continue;
    }
    if (stop == kNone) {
      lines.push_back(text.substr(start));
      break;
    }
    if (end == kNone) end = next = stop;  // nowhere to break: cut the word
    lines.push_back(text.substr(start, end - start));
    // Leading spaces of the next line are skipped, since the break already stood for the space.
    start = next;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return lines;
}

void message_text(std::string_view text) {
  FontScope font(FontFamily::Proportional, 13.0f);
  // Kept at least 1 so the wrap width stays positive even in a collapsed window.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const std::vector<std::string_view> lines = wrap_text_lines(text, width, [](std::string_view part) {
    return ImGui::CalcTextSize(part.data(), part.data() + part.size()).x;
  });
  ImGui::PushStyleColor(ImGuiCol_Text, palette::text_main.vec4());
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));
  ImGui::BeginGroup();
  for (std::string_view line : lines) {
    ui::TextProbe probe;
    ImGui::TextUnformatted(line.data(), line.data() + line.size());
    probe.done("text", line, {line});
  }
  ImGui::EndGroup();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  // Records the whole message as one item, apart from the per-line probes.
  ui::record_last_item("text", text, true, text, palette::text_main.u32());
}

bool dialog_button(const char* id_text, DialogButtonLook look) {
  FontScope font(FontFamily::Proportional, 14.0f);
  Rgba fill = palette::field_bg, hovered = palette::hover_fill, pressed = palette::press_fill;
  Rgba text = palette::text_main;
  // Primary and destructive buttons keep one fill; hover and press then lighten or darken it by
  // 12%, while secondary keeps the palette's hover and press fills.
  if (look == DialogButtonLook::Primary) {
    fill = hovered = pressed = palette::accent;
    text = palette::on_accent_text;
  } else if (look == DialogButtonLook::Destructive) {
    fill = hovered = pressed = palette::danger;
    text = palette::strong_text;
  }
  if (look != DialogButtonLook::Secondary) {
    hovered = blend(fill, palette::strong_text, 0.12f);
    pressed = blend(fill, rgb(0x000000), 0.12f);
  }
  const std::string_view shown = ui::visible_label(id_text);
  const ImVec2 label = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
  // At least 96 wide, otherwise the label plus 14 on each side. For example, a 50-point label
  // gives 96 and a 100-point label gives 128.
  const ImVec2 size(std::max(96.0f, label.x + 2.0f * 14.0f), 34.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8.0f);
  ImGui::PushStyleColor(ImGuiCol_Button, fill.vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered.vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, pressed.vec4());
  ImGui::PushStyleColor(ImGuiCol_Text, text.vec4());
  ui::TextProbe probe;
  const bool clicked = ImGui::Button(id_text, size);
  probe.done("button", id_text, {shown});
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar();
  ui::record_last_item("button", id_text, true, shown, text.u32());
  return clicked;
}

void unsaved_changes_dialog(std::string_view name, const AppAction& action, bool settings_unsavable,
                            ModalResult& result) {
  const bool leaving = leaves_the_program(action);
  // Leaving keeps the changes on this computer only while the settings can
  // be saved.
  const bool kept = leaving && !settings_unsavable;
  // The message and the second button's wording depend on whether changes survive leaving: if the
  // settings cannot be saved, quitting without saving loses them.
  dialog_heading(tr_format_unsaved_changes(name));
  message_box([&] {
    if (leaving && settings_unsavable) {
      message_text(tr("設定存不進這台電腦：不把演出存成專案檔的話，結束後這些變更就沒了。",
                      "The settings can't be saved on this computer: unless you save the show to a project file, "
                      "these changes are lost when you quit."));
    } else {
      message_text(leaving ? tr("不存的話，變更仍會留在這台電腦，下次打開還在；只是沒寫進專案檔。",
                                "If you don't save, the changes stay on this computer and will be here next time; "
                                "they just aren't written to the project file.")
                           : tr("不存的話，目前內容會先自動備份一份：重新開這個專案後按「備份…」可以找回。",
                                "If you don't save, the current content is backed up first: reopen this project and "
                                "use Backups to get it back."));
    }
  });
  vspace(10.0f);
  ButtonRow row;
  const std::string cancel = std::string(tr("取消", "Cancel")) + "##dialog-cancel";
  const std::string dont = std::string(kept ? tr("先不存", "Not now") : tr("不儲存", "Don't save")) + "##dialog-dont-save";
  const std::string save = std::string(tr("儲存", "Save")) + "##dialog-save";
  // Each button replaces the result, and both answers that go ahead carry the original action so
  // it can be carried out afterwards.
  if (row.button(cancel.c_str(), DialogButtonLook::Secondary)) result = ModalResult{ModalResult::Dismiss{}};
  if (row.button(dont.c_str(), DialogButtonLook::Secondary)) result = ModalResult{ModalResult::DontSave{action}};
  if (row.button(save.c_str(), DialogButtonLook::Primary)) result = ModalResult{ModalResult::Save{action}};
}

void quit_locked_dialog(ModalResult& result) {
  dialog_heading(tr("演出鎖定中，不能結束", "Show lock is on: can't quit"));
  message_box([] {
    message_text(tr("要結束 Orvane，請先解除演出鎖定（右上角的鎖頭），再結束一次。",
                    "To quit Orvane, release the show lock first (the padlock at the top right), then quit again."));
  });
  vspace(10.0f);
  ButtonRow row;
  const std::string release = std::string(tr("解除鎖定", "Release lock")) + "##dialog-release-lock";
  const std::string ok = std::string(tr("知道了", "OK")) + "##dialog-ok";
  if (row.button(release.c_str(), DialogButtonLook::Secondary)) result = ModalResult{ModalResult::ReleaseLock{}};
  // Enter and Escape both just dismiss here; releasing the lock takes the button.
  if (row.button(ok.c_str(), DialogButtonLook::Primary) || enter_pressed() || escape_pressed()) {
    result = ModalResult{ModalResult::Dismiss{}};
  }
}

void delete_cue_dialog(const Cue* cue, const std::string& id, ModalResult& result) {
  dialog_heading(tr("刪除這個 cue？", "Delete this cue?"));
  // The cue can be missing when its ID no longer matches; the box is then left out but Delete
  // still carries the ID.
  if (cue) message_box([&] { delete_cue_details(*cue); });
  ui::text(tr("刪除後可以用 Ctrl+Z 復原", "You can undo with Ctrl+Z"), palette::text_dim, 12.5f);
  vspace(10.0f);
  ButtonRow row;
  const std::string cancel = std::string(tr("取消", "Cancel")) + "##dialog-cancel";
  const std::string remove = std::string(tr("刪除", "Delete")) + "##dialog-delete";
  // Escape counts as Cancel and Enter as Delete.
  if (row.button(cancel.c_str(), DialogButtonLook::Secondary) || escape_pressed()) {
    result = ModalResult{ModalResult::Dismiss{}};
  }
  if (row.button(remove.c_str(), DialogButtonLook::Destructive) || enter_pressed()) {
    result = ModalResult{ModalResult::Delete{id}};
  }
}

void pending_modal_step(AppState& app) {
  // With nothing pending, any modal left open from an earlier request is closed.
  if (!app.pending) {
    close_stale_modals();
    return;
  }
  ModalResult body;
  bool close_request = false;
  bool drawn = false;
  // If begin_modal fails, nothing is drawn, `drawn` stays false and end_modal is skipped, so begin
  // and end stay paired.
  auto dialog = [&](const char* id, float width, const std::function<void()>& draw) {
    if (!begin_modal(id, width)) return false;
    drawn = true;
    draw();
    close_request = modal_close_requested();
    return true;
  };
  // Works on a copy, so the pointers taken from it stay valid while drawing or applying the result
  // changes app.pending.
  const PendingModal pending = *app.pending;
  if (const auto* del = std::get_if<PendingModal::DeleteCue>(&pending.value)) {
    std::optional<Cue> cue;
    // The cue is copied out of the list, so the dialog does not hold a pointer into settings.cues.
    for (const Cue& c : app.settings.cues) {
      if (c.id == del->id) {
        cue = c;
        break;
      }
    }
    dialog("##dialog-delete-cue", 380.0f, [&] { delete_cue_dialog(cue ? &*cue : nullptr, del->id, body); });
  } else if (const auto* unsaved = std::get_if<PendingModal::ConfirmUnsaved>(&pending.value)) {
    const std::string name = project_display_name(app.settings.project);
    dialog("##dialog-unsaved", 420.0f,
           [&] { unsaved_changes_dialog(name, unsaved->action, app.settings_save_failed, body); });
  } else {
    dialog("##dialog-quit-blocked", 470.0f, [&] { quit_locked_dialog(body); });
  }
  // modal_answer combines what the buttons set with a close request from the frame; any result
  // other than Nothing counts as answered and tells end_modal to close.
  const ModalResult answer = modal_answer(app, std::move(body), close_request);
  const bool answered = !std::holds_alternative<ModalResult::Nothing>(answer.value);
  if (drawn) end_modal(answered);
  apply_modal_result(app, answer);
}

}  // namespace orvane
