#include "panels/audio_input_panel.h"

#include <algorithm>
#include <string>

#include "app/input_view.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "panels/connection_panel.h"
#include "panels/panel_parts.h"
#include "theme/widgets.h"

namespace orvane {
namespace {

constexpr float kDevicePickerWidth = 232.0f;
constexpr float kChannelPickerWidth = 96.0f;
const ImVec2 kRefreshSize{28.0f, 30.0f};
const ImVec2 kFixedLabelSize{264.0f, 30.0f};
const ImVec2 kListenSize{96.0f, 34.0f};
constexpr float kListenTextMargin = 10.0f;

std::string_view frozen_list_note() {
  return tr("監聽中無法重新掃描：清單是開始監聽時的裝置", "While listening the list can't be rescanned: it shows the "
                                                          "devices as they were when listening started");
}

// The open list of a device picker; true when it changed `device`.
bool device_items(AppState& app, std::string& device) {
  bool changed = false;
  const std::string first = system_default_entry_text(app) + "##default";
  if (ui::selectable(first.c_str(), device.empty()) && !device.empty()) {
    device.clear();
    changed = true;
  }
  for (std::size_t i = 0; i < app.input_devices.size(); ++i) {
    const InputDevice& d = app.input_devices[i];
    const std::string entry = device_entry_text(d) + "##device-" + std::to_string(i);
    if (ui::selectable(entry.c_str(), device == d.name) && device != d.name) {
      device = d.name;
      changed = true;
    }
  }
  return changed;
}

// A device picker on `device` with its refresh button; true when the
// device changed.
bool device_picker(const char* id_text, const char* refresh_id, AppState& app, std::string& device) {
  bool changed = false;
  const bool frozen = device_list_frozen(app);
  const bool open = panel::begin_picker(id_text, device_closed_text(app, device), kDevicePickerWidth);
  if (!open && frozen) ui::hover_text(frozen_list_note());
  if (open) {
    if (!app.input_devices.empty()) changed = device_items(app, device);
    ImGui::EndCombo();
  }
  ImGui::SameLine(0.0f, 4.0f);
  if (ui::button(refresh_id, true, kRefreshSize).clicked) start_device_listing(app);
  std::string hover(tr("重新整理裝置清單", "Refresh device list"));
  if (frozen) {
    hover += '\n';
    hover += frozen_list_note();
  }
  ui::hover_text(hover);
  return changed;
}

// One label in the place of a device picker and its refresh button.
void fixed_label_slot(const std::string& label) {
  const FontId font{FontFamily::Proportional, kTextBody};
  const ImVec2 extent = text_size(font, label);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(kFixedLabelSize);
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImGui::PushClipRect(at, ImVec2(at.x + kFixedLabelSize.x, at.y + kFixedLabelSize.y), true);
  draw_text(list, font, ImVec2(at.x, at.y + (kFixedLabelSize.y - extent.y) * 0.5f), palette::warn.styled(), label);
  ImGui::PopClipRect();
  if (ui::recording()) ui::record_last_item("text", label, true, label, palette::warn.u32());
}

// The open list of a channel picker; true when it changed `channel`.
bool channel_items(std::uint64_t count, std::uint64_t& channel) {
  bool changed = false;
  for (std::uint64_t c = 0; c < count; ++c) {
    const std::string entry = channel_text(c, count) + "##channel-" + std::to_string(c);
    if (ui::selectable(entry.c_str(), c == channel) && c != channel) {
      channel = c;
      changed = true;
    }
  }
  return changed;
}

bool channel_picker(const char* id_text, std::uint64_t count, std::uint64_t& channel) {
  bool changed = false;
  if (panel::begin_picker(id_text, channel_text(channel, count), kChannelPickerWidth)) {
    changed = channel_items(count, channel);
    ImGui::EndCombo();
  }
  return changed;
}

}  // namespace

void audio_input_row(AppState& app, bool listening) {
  ImGui::PushID("ltc1-row");
  Settings& s = app.settings;
  if (s.ltc2) {
    panel::begin_column("");
    input_number_label(0);
    panel::end_column();
  }

  panel::begin_column(tr("音訊輸入", "Audio input"));
  if (!app.wav_path) {
    const std::string before = s.device;
    device_picker("##device-1", "↻##refresh-1", app, s.device);
    if (s.device != before) ltc1_device_chosen(app);
  } else {
    fixed_label_slot(tr_format_file_label(FileLabelKey::Name, wav_file_name(app)));
  }
  panel::end_column();

  panel::begin_column(tr("聲道", "Channel"));
  if (channel_picker("##channel-1", ltc1_channel_count(app), s.channel)) input_choice_changed(app);
  panel::end_column();

  connection_row(app, !s.locked);

  panel::begin_column("");
  listen_button(app, listening);
  panel::end_column(true);
  ImGui::PopID();
}

void input_settings(AppState& app) {
  ImGui::PushID("ltc2-row");
  Settings& s = app.settings;
  const std::string device_before = s.device2;
  const std::uint64_t channel_before = s.channel2;

  input_number_label(1);
  ImGui::SameLine();
  if (!app.wav_path) {
    device_picker("##device-2", "↻##refresh-2", app, s.device2);
  } else {
    fixed_label_slot(tr_format_file_label(FileLabelKey::F, wav_file_name(app)));
  }
  ImGui::SameLine();
  channel_picker("##channel-2", ltc2_channel_count(app), s.channel2);
  if (ltc2_same_channel(app)) {
    ImGui::SameLine();
    panel::slot_text(tr("⚠ 跟第一組同一軌", "⚠ Same channel as LTC 1"), palette::warn, 12.5f, kInteractHeight);
  }

  if (s.device2 != device_before || s.channel2 != channel_before) input_choice_changed(app);
  ImGui::PopID();
}

void listen_button(AppState& app, bool listening) {
  const std::string label = std::string(listening ? tr("停止監聽", "Stop listening") : tr("開始監聽", "Start listening")) +
                            "##listen";
  const Rgba text = listening ? palette::danger : palette::on_accent_text;
  const Rgba fill = listening ? palette::danger.with_alpha(40) : palette::accent;
  const Rgba hovered = listening ? palette::danger.with_alpha(64) : blend(palette::accent, palette::strong_text, 0.15f);
  const Rgba pressed = listening ? palette::danger.with_alpha(88) : blend(palette::accent, rgb(0x000000), 0.12f);

  ImGui::PushStyleColor(ImGuiCol_Text, text.vec4());
  ImGui::PushStyleColor(ImGuiCol_Button, fill.vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered.vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, pressed.vec4());
  bool clicked = false;
  {
    FontScope font(FontFamily::Proportional, kTextButton);
    // At least 96 points; wider where the language needs it.
    const std::string_view shown = ui::visible_label(label);
    const float text_width = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x;
    const ImVec2 size(std::max(kListenSize.x, text_width + 2.0f * kListenTextMargin), kListenSize.y);
    clicked = ImGui::Button(label.c_str(), size);
  }
  ImGui::PopStyleColor(4);
  if (ui::recording()) ui::record_last_item("button", label, true, {}, text.u32());
  if (!clicked) return;
  if (listening) {
    stop_listening(app);
  } else {
    start_listening(app);
  }
}

}  // namespace orvane
