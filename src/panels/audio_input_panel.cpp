/*
 * Draws the two LTC input rows. Each row has a device picker, or a fixed label naming the WAV file
 * when `app.wav_path` is set, and a channel picker; the LTC 1 row also holds the connection
 * columns and the listen button. input_row_widths works out one set of widths from what the LTC 1
 * row takes and what its texts need. audio_input_row and input_settings both draw with those
 * widths, so the LTC 2 columns sit under the LTC 1 ones. The pickers write into `app.settings` in
 * place, and the rows compare against the value from before drawing so that a change is reported
 * once.
 */
#include "panels/audio_input_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/input_view.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "panels/connection_panel.h"
#include "panels/panel_parts.h"
#include "theme/widgets.h"
#include "util/text_layout.h"

namespace orvane {
namespace {

// With kRefreshGap and kRefreshSize.x this makes 232 + 4 + 28 = 264, the default device_column of
// InputRowWidths, whose device_picker() takes the 32 of gap and button back off.
constexpr float kDevicePickerWidth = 232.0f;
constexpr float kChannelPickerWidth = 96.0f;
const ImVec2 kRefreshSize{28.0f, 30.0f};
constexpr float kRefreshGap = 4.0f;
// Height of the slot that stands in for a device picker; the label is centred vertically in it.
constexpr float kFixedLabelHeight = 30.0f;
constexpr float kInputLabelWidth = 46.0f;
// The listen button's smallest size; kListenTextMargin is added on each side of a wider label.
const ImVec2 kListenSize{96.0f, 34.0f};
constexpr float kListenTextMargin = 10.0f;

// Added to the hover texts of a device picker and its refresh button while device_list_frozen
// holds.
std::string_view frozen_list_note() {
  return tr("監聽中無法重新掃描：清單是開始監聽時的裝置", "While listening the list can't be rescanned: it shows the "
                                                          "devices as they were when listening started");
}

// The open list of a device picker; true when it changed `device`.
bool device_items(AppState& app, std::string& device) {
  // The system default is stored as an empty name. `changed` is set only when a pick differs from
  // `device`, so clicking the current entry reports nothing.
  bool changed = false;
  // Devices' names are the system's: drawn whole, whatever they hold.
  if (ui::selectable_text(system_default_entry_text(app), "##default", device.empty()) && !device.empty()) {
    device.clear();
    changed = true;
  }
  for (std::size_t i = 0; i < app.input_devices.size(); ++i) {
    const InputDevice& d = app.input_devices[i];
    // Ids come from the index, so two devices whose shown texts match still get distinct items.
    const std::string id = "##device-" + std::to_string(i);
    if (ui::selectable_text(device_entry_text(d), id.c_str(), device == d.name) && device != d.name) {
      device = d.name;
      changed = true;
    }
  }
  return changed;
}

// A device picker on `device`, `width` wide, with its refresh button; true
// when the device changed. A name too long for the picker is cut short; its
// hover text shows it whole.
bool device_picker(const char* id_text, const char* refresh_id, AppState& app, std::string& device, float width) {
  bool changed = false;
  const bool frozen = device_list_frozen(app);
  const std::string whole = device_closed_text(app, device);
  // Cut to the picker's text room, measured in whatever font is current.
  const std::string shown = device_closed_text_fitted(app, device, panel::picker_text_room(width), [](std::string_view t) {
    return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x;
  });
  const bool open =
      panel::begin_picker(id_text, shown, width, true, shown != whole ? std::string_view(whole) : std::string_view());
  // While closed, the hover holds the whole name if it was cut, then the frozen note on its own
  // line; nothing is shown when neither applies.
  if (!open && (frozen || shown != whole)) {
    std::string hover = shown != whole ? whole : std::string();
    if (frozen) {
      if (!hover.empty()) hover += '\n';
      hover += frozen_list_note();
    }
    ui::hover_text(hover);
  }
  if (open) {
    // With no listed devices, the open list stays empty and does not even offer the system
    // default.
    if (!app.input_devices.empty()) changed = device_items(app, device);
    ImGui::EndCombo();
  }
  ImGui::SameLine(0.0f, kRefreshGap);
  if (ui::button(refresh_id, true, kRefreshSize).clicked) start_device_listing(app);
  // The refresh hover always names the button and adds the frozen note while the list is frozen.
  std::string hover(tr("重新整理裝置清單", "Refresh device list"));
  if (frozen) {
    hover += '\n';
    hover += frozen_list_note();
  }
  ui::hover_text(hover);
  return changed;
}

// One label in the place of a device picker and its refresh button, `width`
// wide; cut short when it does not fit, with its hover text showing it whole.
void fixed_label_slot(const std::string& label, float width) {
  const FontId font{FontFamily::Proportional, kTextBody};
  // Measured in the body font that draw_text uses below, so the cut matches what is drawn.
  const std::string shown =
      cut_to_width(label, width, [&font](std::string_view t) { return text_size(font, t).x; });
  const ImVec2 extent = text_size(font, shown);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Reserves the whole slot so the layout advances by `width`, however short the text is.
  ImGui::Dummy(ImVec2(width, kFixedLabelHeight));
  // Centred in the 30-point slot: text 18 high starts 6 points down.
  draw_text(ImGui::GetWindowDrawList(), font, ImVec2(at.x, at.y + (kFixedLabelHeight - extent.y) * 0.5f),
            palette::warn.styled(), shown);
  // The recording gets the whole label, not the cut text.
  if (ui::recording()) ui::record_last_item("text", label, true, label, palette::warn.u32());
  if (shown != label) ui::hover_text(label);
}

// The open list of a channel picker; true when it changed `channel`.
bool channel_items(std::uint64_t count, std::uint64_t& channel) {
  bool changed = false;
  // One entry per channel, ids by index; `changed` is set only on a different pick.
  for (std::uint64_t c = 0; c < count; ++c) {
    const std::string id = "##channel-" + std::to_string(c);
    if (ui::selectable_text(channel_text(c, count), id.c_str(), c == channel) && c != channel) {
      channel = c;
      changed = true;
    }
  }
  return changed;
}

bool channel_picker(const char* id_text, std::uint64_t count, std::uint64_t& channel, float width) {
  bool changed = false;
  // EndCombo is called only when fitted_picker reports the list open.
  if (panel::fitted_picker(id_text, channel_text(channel, count), width)) {
    changed = channel_items(count, channel);
    ImGui::EndCombo();
  }
  return changed;
}

// Uses the current font; callers open a FontScope first.
float text_width(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

std::string listen_label(bool listening) {
  // The fixed "##listen" id keeps the button one item when its label flips between Start and Stop.
  return std::string(listening ? tr("停止監聽", "Stop listening") : tr("開始監聽", "Start listening")) + "##listen";
}

float listen_button_width(bool listening) {
  FontScope font(FontFamily::Proportional, kTextButton);
  const std::string label = listen_label(listening);
  // In the button font: a label 110 wide gives max(96, 110 + 20) = 130.
  return std::max(kListenSize.x, text_width(ui::visible_label(label)) + 2.0f * kListenTextMargin);
}

}  // namespace

InputRowWidths input_row_widths(AppState& app, bool listening) {
  const Settings& s = app.settings;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  InputRowWidths w;
  // What the LTC 1 row takes at the layout's widths.
  float natural = kDevicePickerWidth + kRefreshGap + kRefreshSize.x + spacing + kChannelPickerWidth + spacing +
                  connection_row_width(app, kFpsPickerWidth) + spacing + listen_button_width(listening);
  // With LTC 2 on, the LTC 1 row also carries a number label column (see audio_input_row).
  if (s.ltc2) natural += kInputLabelWidth + spacing;
  // Clamped at zero, so a narrow window leaves every picker at its layout width.
  float room = std::max(0.0f, ImGui::GetContentRegionAvail().x - natural);

  // What the texts need.
  const FontScope font(FontFamily::Proportional, kTextBody);
  float device_column = 0.0f;
  // For a WAV file the column is a label, not a picker: its width is the longer of the two rows'
  // label texts, rounded up.
  if (app.wav_path) {
    const std::string name = wav_file_name(app);
    device_column = text_width(tr_format_file_label(FileLabelKey::Name, name));
    if (s.ltc2) device_column = std::max(device_column, text_width(tr_format_file_label(FileLabelKey::F, name)));
    device_column = std::ceil(device_column);
  } else {
    float text = text_width(device_closed_text(app, s.device));
    if (s.ltc2) text = std::max(text, text_width(device_closed_text(app, s.device2)));
    // Picker text plus the refresh gap and button, as drawn by device_picker.
    device_column = panel::picker_width_for(text) + kRefreshGap + kRefreshSize.x;
  }
  float channel_text_width = text_width(channel_text(s.channel, ltc1_channel_count(app)));
  if (s.ltc2) {
    channel_text_width = std::max(channel_text_width, text_width(channel_text(s.channel2, ltc2_channel_count(app))));
  }

  // The room goes to the frame rate, then the channels, then the devices.
  auto grow = [&room](float base, float need) {
    const float extra = std::min(room, std::max(0.0f, need - base));
    room -= extra;
    return base + extra;
  };
  w.fps = grow(kFpsPickerWidth, panel::picker_width_for(widest_fps_label()));
  w.channel = grow(kChannelPickerWidth, panel::picker_width_for(channel_text_width));
  w.device_column = grow(kDevicePickerWidth + kRefreshGap + kRefreshSize.x, device_column);
  return w;
}

void audio_input_row(AppState& app, bool listening, const InputRowWidths& widths) {
  ImGui::PushID("ltc1-row");
  Settings& s = app.settings;
  // An empty-captioned column with number label 0, so this row lines up with the LTC 2 row's
  // number label.
  if (s.ltc2) {
    panel::begin_column("");
    input_number_label(0);
    panel::end_column();
  }

  panel::begin_column(tr("音訊輸入", "Audio input"));
  if (!app.wav_path) {
    // The name from before drawing; ltc1_device_chosen runs only when the picker changed it.
    const std::string before = s.device;
    device_picker("##device-1", "↻##refresh-1", app, s.device, widths.device_picker());
    if (s.device != before) ltc1_device_chosen(app);
  } else {
    fixed_label_slot(tr_format_file_label(FileLabelKey::Name, wav_file_name(app)), widths.device_column);
  }
  panel::end_column();

  panel::begin_column(tr("聲道", "Channel"));
  if (channel_picker("##channel-1", ltc1_channel_count(app), s.channel, widths.channel)) input_choice_changed(app);
  panel::end_column();

  // Enabled unless the show lock is on.
  connection_row(app, !s.locked, widths.fps);

  panel::begin_column("");
  // Taller than the row's controls: centred on them, so that its text stands
  // on their line.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - (kListenSize.y - kInteractHeight) * 0.5f);
  listen_button(app, listening);
  panel::end_column(true);
  ImGui::PopID();
}

void input_settings(AppState& app, const InputRowWidths& widths) {
  ImGui::PushID("ltc2-row");
  Settings& s = app.settings;
  // Snapshots, so that one input_choice_changed call covers a change of either device or channel.
  const std::string device_before = s.device2;
  const std::uint64_t channel_before = s.channel2;

  // In the columns of the LTC 1 row above, without their captions.
  ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0f;
  input_number_label(1);
  ImGui::SameLine();
  if (!app.wav_path) {
    device_picker("##device-2", "↻##refresh-2", app, s.device2, widths.device_picker());
  } else {
    fixed_label_slot(tr_format_file_label(FileLabelKey::F, wav_file_name(app)), widths.device_column);
  }
  ImGui::SameLine();
  // The picker's result is ignored; the comparison below catches the change.
  channel_picker("##channel-2", ltc2_channel_count(app), s.channel2, widths.channel);
  // A warning is shown beside the pickers while ltc2_same_channel holds.
  if (ltc2_same_channel(app)) {
    ImGui::SameLine();
    panel::slot_text(tr("⚠ 跟第一組同一軌", "⚠ Same channel as LTC 1"), palette::warn, 12.5f, kInteractHeight);
  }

  if (s.device2 != device_before || s.channel2 != channel_before) input_choice_changed(app);
  ImGui::PopID();
}

void listen_button(AppState& app, bool listening) {
  const std::string label = listen_label(listening);
  // Listening uses tints of the danger colour for a Stop button; otherwise the accent fill,
  // lightened when hovered and darkened when pressed.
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
    // At least 96 points; wider where the language needs it.
    const ImVec2 size(listen_button_width(listening), kListenSize.y);
    FontScope font(FontFamily::Proportional, kTextButton);
    const std::string_view shown = ui::visible_label(label);
    ui::TextProbe probe;
    clicked = ImGui::Button(label.c_str(), size);
    probe.done("button", label, {shown});
  }
  // Pops the four colours pushed above.
  ImGui::PopStyleColor(4);
  if (ui::recording()) ui::record_last_item("button", label, true, {}, text.u32());
  // Start or stop runs only after the style is restored, and acts on the state this frame was
  // drawn with.
  if (!clicked) return;
  if (listening) {
    stop_listening(app);
  } else {
    start_listening(app);
  }
}

}  // namespace orvane
