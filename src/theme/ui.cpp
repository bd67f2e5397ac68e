#include "theme/ui.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <type_traits>
#include <unordered_map>

#include "util/control_pictures.h"
#include "util/typed_number.h"
#include "util/text_layout.h"

namespace orvane::ui {
namespace {

ItemRecorder* g_recorder = nullptr;

}  // namespace

void set_item_recorder(ItemRecorder* recorder) { g_recorder = recorder; }
bool recording() { return g_recorder != nullptr; }

void add_recorded_item(RecordedItem item) {
  if (!g_recorder) return;
  // An item inside a disabled scope cannot be used, whatever it was asked.
  if (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) item.enabled = false;
  g_recorder->add(std::move(item));
}

std::string_view visible_label(std::string_view id_text) {
  const std::size_t hashes = id_text.find("##");
  return hashes == std::string_view::npos ? id_text : id_text.substr(0, hashes);
}

TextProbe::TextProbe(ImDrawList* list) {
  if (!g_recorder) return;
  list_ = list ? list : ImGui::GetWindowDrawList();
  begin_ = list_->VtxBuffer.Size;
  const ImVec2 min = list_->GetClipRectMin();
  const ImVec2 max = list_->GetClipRectMax();
  clip_ = ImVec4(min.x, min.y, max.x, max.y);
}

void TextProbe::record(std::string_view kind, std::string_view id_text, std::vector<std::string> parts,
                       std::string_view full, bool editing, const ImFont* font, ImVec2 min, ImVec2 max) {
  DrawnText t;
  t.kind = kind;
  t.id_text = id_text;
  t.parts = std::move(parts);
  t.full = full;
  t.editing = editing;
  t.font = font;
  t.list = list_;
  t.vtx_begin = begin_;
  t.vtx_end = list_->VtxBuffer.Size;
  t.clip = clip_;
  t.min = min;
  t.max = max;
  if (const ImGuiWindow* window = GImGui->CurrentWindow) t.window = window->Name;
  g_recorder->add_text(std::move(t));
}

void TextProbe::done(std::string_view kind, std::string_view id_text, std::initializer_list<std::string_view> parts,
                     std::string_view full, bool editing) {
  if (!g_recorder || !list_) return;
  record(kind, id_text, std::vector<std::string>(parts.begin(), parts.end()), full, editing, ImGui::GetFont(),
         ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void TextProbe::done_lines(std::string_view kind, std::string_view id_text, const std::vector<std::string_view>& lines) {
  if (!g_recorder || !list_) return;
  record(kind, id_text, std::vector<std::string>(lines.begin(), lines.end()), {}, false, ImGui::GetFont(),
         ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void TextProbe::done_at(std::string_view kind, std::string_view id_text, std::string_view text, const ImFont* font,
                        ImVec2 min, ImVec2 max, std::string_view full, bool editing) {
  if (!g_recorder || !list_) return;
  record(kind, id_text, {std::string(text)}, full, editing, font, min, max);
}

void note_last_text_full(std::string_view full) {
  if (g_recorder) g_recorder->set_last_text_full(full);
}

std::string fit_text(std::string_view text, float width) {
  return cut_to_width(text, width, [](std::string_view s) { return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x; });
}

void record_last_item(std::string_view kind, std::string_view id_text, bool enabled, std::string_view text,
                      ImU32 colour) {
  if (!g_recorder) return;
  RecordedItem item;
  item.kind = kind;
  // A text recorded under its own words is its label whole ("##" in it
  // included).
  item.label = !text.empty() && text == id_text ? id_text : visible_label(id_text);
  item.id_text = id_text;
  item.id = ImGui::GetItemID();
  item.min = ImGui::GetItemRectMin();
  item.max = ImGui::GetItemRectMax();
  item.enabled = enabled && !(GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled);
  item.text = text;
  item.colour = colour;
  g_recorder->add(std::move(item));
}

void text(std::string_view content, Rgba colour, float size) {
  FontScope font(FontFamily::Proportional, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour.vec4());
  TextProbe probe;
  ImGui::TextUnformatted(content.data(), content.data() + content.size());
  ImGui::PopStyleColor();
  if (g_recorder) {
    probe.done("text", content, {content});
    record_last_item("text", content, true, content, colour.u32());
  }
}

std::vector<std::string_view> wrapped_lines(std::string_view text, float width) {
  const ImFont* font = ImGui::GetFont();
  const float scale = font && font->FontSize > 0.0f ? ImGui::GetFontSize() / font->FontSize : 1.0f;
  std::vector<std::string_view> lines;
  for (const TextLine& line : wrap_lines(text, std::max(width, 1.0f), [font, scale](char32_t c) {
         if (!font) return 0.0f;
         return font->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
       })) {
    lines.push_back(text.substr(line.begin, line.end - line.begin));
  }
  return lines;
}

void line_stack(const std::vector<std::string_view>& lines) {
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
  for (std::string_view line : lines) ImGui::TextUnformatted(line.data(), line.data() + line.size());
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

void text_wrapped(std::string_view content, Rgba colour, float size) {
  FontScope font(FontFamily::Proportional, size);
  const float width = ImGui::GetContentRegionMaxAbs().x - ImGui::GetCursorScreenPos().x;
  const std::vector<std::string_view> lines = wrapped_lines(content, width);
  ImGui::PushStyleColor(ImGuiCol_Text, colour.vec4());
  TextProbe probe;
  line_stack(lines);
  ImGui::PopStyleColor();
  if (g_recorder) {
    probe.done_lines("text", content, lines);
    record_last_item("text", content, true, content, colour.u32());
  }
}

std::vector<std::string_view> wrapped_lines(std::string_view text, float width, float height,
                                            std::string& last_line) {
  std::vector<std::string_view> lines = wrapped_lines(text, width);
  const float line_height = ImGui::GetFontSize();
  const std::size_t fit = static_cast<std::size_t>(std::max(1.0f, std::floor(height / line_height)));
  if (lines.size() <= fit) return lines;
  lines.resize(fit);
  last_line = fit_text(std::string(lines.back()) + "\u2026", width);
  lines.back() = last_line;
  return lines;
}

void hover_text(std::string_view content) {
  // The last item's place, before the tooltip window becomes the last item.
  RecordedItem item;
  if (g_recorder) {
    item.kind = "hover";
    item.id = ImGui::GetItemID();
    item.min = ImGui::GetItemRectMin();
    item.max = ImGui::GetItemRectMax();
    item.text = content;
    add_recorded_item(item);
    item.kind = "tooltip";
  }
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  // The hover text is a window of its own, drawn at full strength whatever
  // dims the item it belongs to (a passed or skipped row, a disabled item).
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 1.0f);
  ImGui::BeginTooltip();
  {
    FontScope font(FontFamily::Proportional, kTextBody);
    // A text taller than the display shows the lines that fit.
    const float room = ImGui::GetIO().DisplaySize.y - 2.0f * ImGui::GetStyle().WindowPadding.y;
    std::string last_line;
    const std::vector<std::string_view> lines = wrapped_lines(content, ImGui::GetFontSize() * 30.0f, room, last_line);
    TextProbe probe;
    line_stack(lines);
    probe.done_lines("tooltip", "##tooltip", lines);
  }
  ImGui::EndTooltip();
  ImGui::PopStyleVar();
  if (g_recorder) g_recorder->add(std::move(item));
}

Response button(const char* id_text, bool enabled, ImVec2 size) {
  Response r;
  FontScope font(FontFamily::Proportional, kTextButton);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kButtonMargin.x, interact_padding_y(ImGui::GetFontSize())));
  ImGui::BeginDisabled(!enabled);
  TextProbe probe;
  r.clicked = ImGui::Button(id_text, size) && enabled;
  probe.done("button", id_text, {visible_label(id_text)});
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  if (g_recorder) record_last_item("button", id_text, enabled);
  return r;
}

namespace {

// The key under which a window remembers the last frame in which field `id`
// was drawn being edited, and whether it was changed meanwhile.
ImGuiID editing_key(ImGuiID id) { return ImHashStr("##typed-field", 0, id); }
ImGuiID edited_key(ImGuiID id) { return ImHashStr("##typed-field-edited", 0, id); }

// The frame in which the field being typed in takes what it holds, and the
// context of that frame.
struct TakeRequest {
  const ImGuiContext* context = nullptr;
  int frame = -1;
};
TakeRequest g_take;

bool taking_typed_text() { return g_take.context == GImGui && g_take.frame == ImGui::GetFrameCount(); }

// The editor of field `id` goes on from what it holds now as from the text
// it began with: Esc goes back to it, and what is typed counts from it.
void editor_begins_again(ImGuiID id) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  if (!state || !state->TextAIsValid) return;
  const std::size_t length = std::strlen(state->TextA.Data);
  state->InitialTextA.resize(static_cast<int>(length) + 1);
  std::memcpy(state->InitialTextA.Data, state->TextA.Data, length + 1);
}

}  // namespace

void take_typed_text() { g_take = TakeRequest{GImGui, ImGui::GetFrameCount()}; }

bool field_editing(ImGuiID id) {
  const int frame = ImGui::GetStateStorage()->GetInt(editing_key(id), -1);
  return frame >= 0 && frame >= ImGui::GetFrameCount() - 1;
}

FieldLeave leave_field(bool changed) {
  const ImGuiContext& g = *GImGui;
  const ImGuiID id = g.LastItemData.ID;
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const bool was_editing = field_editing(id);
  const bool active = g.ActiveId == id;
  const bool taken = was_editing && active && taking_typed_text();
  FieldLeave leave;
  leave.left = was_editing && (!active || taken);
  leave.edited = (was_editing && storage->GetBool(edited_key(id))) || changed;
  leave.enabled = !(g.LastItemData.InFlags & ImGuiItemFlags_Disabled);
  storage->SetInt(editing_key(id), active ? g.FrameCount : -1);
  storage->SetBool(edited_key(id), active && !taken && leave.edited);
  if (taken) editor_begins_again(id);
  return leave;
}

void keep_typed(ImGuiID id, std::string& buffer, std::string_view stored) {
  if (ImGui::GetActiveID() != id && !field_editing(id)) buffer.assign(stored);
}

std::string& typed_buffer(ImGuiID id, std::string_view stored) {
  // One buffer per field of the process, used only while the field is
  // edited; the fields are few and fixed.
  static std::unordered_map<ImGuiID, std::string> buffers;
  std::string& buffer = buffers[id];
  keep_typed(id, buffer, stored);
  return buffer;
}

namespace {

// The stand-ins of the field whose edit holds control characters: chosen
// when its edit begins, kept until it ends (only one field is edited at a
// time).
struct ControlEdit {
  ImGuiID id = 0;
  std::optional<ControlStandIns> stand_ins;
};

ControlEdit& control_edit() {
  static ControlEdit edit;
  return edit;
}

// What the editor is not given, typed or pasted: a DEL (the editor lets one
// in from the clipboard; only a file brings a control character), and a
// character that stands for a control character in this edit (it would be
// taken back as that control character).
int filter_typed(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackCharFilter) return 0;
  const char32_t c = static_cast<char32_t>(data->EventChar);
  if (c == 0x7F) return 1;
  const auto* stand_ins = static_cast<const ControlStandIns*>(data->UserData);
  return stand_ins && stand_ins->is_stand_in(c) ? 1 : 0;
}

// While it lives, a copy or cut from the field holds each stand-in as the
// picture of its control character: the clipboard is text for any program,
// where a NUL would end it and a tab or a line break would split it, and
// pasting brings no control character back in anyway; the pictures are the
// text as the field shows it, whole.
class PicturedCopy {
 public:
  explicit PicturedCopy(const ControlStandIns* stand_ins) : stand_ins_(stand_ins) {
    if (!stand_ins_) return;
    ImGuiIO& io = ImGui::GetIO();
    set_ = io.SetClipboardTextFn;
    get_ = io.GetClipboardTextFn;
    user_ = io.ClipboardUserData;
    io.SetClipboardTextFn = &set;
    io.GetClipboardTextFn = &get;
    io.ClipboardUserData = this;
  }
  ~PicturedCopy() {
    if (!stand_ins_) return;
    ImGuiIO& io = ImGui::GetIO();
    io.SetClipboardTextFn = set_;
    io.GetClipboardTextFn = get_;
    io.ClipboardUserData = user_;
  }
  PicturedCopy(const PicturedCopy&) = delete;
  PicturedCopy& operator=(const PicturedCopy&) = delete;

 private:
  static void set(void* user, const char* text) {
    const auto* self = static_cast<const PicturedCopy*>(user);
    if (self->set_) self->set_(self->user_, self->stand_ins_->pictured(text).c_str());
  }
  static const char* get(void* user) {
    const auto* self = static_cast<const PicturedCopy*>(user);
    return self->get_ ? self->get_(self->user_) : nullptr;
  }

  const ControlStandIns* stand_ins_;
  void (*set_)(void*, const char*) = nullptr;
  const char* (*get_)(void*) = nullptr;
  void* user_ = nullptr;
};

// The editor of field `id` forgets what it could undo or redo.
void forget_earlier_edits(ImGuiID id) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  if (!state) return;
  ImStb::StbUndoState& undo = state->Stb.undostate;
  undo.undo_point = 0;
  undo.undo_char_point = 0;
  undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
}

}  // namespace

bool text_field(const char* id_text, const char* hint, std::string& text, float width, ImGuiInputTextFlags flags) {
  const ImGuiContext& g = *GImGui;
  const ImGuiID id = ImGui::GetID(id_text);
  ControlEdit& edit = control_edit();
  if (edit.id != 0 && g.ActiveId != edit.id) edit = ControlEdit{};
  // The editor reads its text as a C string and cannot hold a NUL: a text
  // holding control characters is edited with a stand-in for each, and
  // what the edit makes of it is taken back from that form. The stand-ins
  // of an edit going on stay those it began with; a field not being edited
  // shows the ones an edit would begin with.
  const ControlStandIns* stand_ins = nullptr;
  std::optional<ControlStandIns> chosen;
  bool unmappable = false;
  if (edit.id == id) {
    if (edit.stand_ins) stand_ins = &*edit.stand_ins;
  } else if (has_control_character(text)) {
    chosen = ControlStandIns::for_text(text);
    if (chosen) {
      stand_ins = &*chosen;
    } else {
      // A text that holds every private-use character leaves none to stand
      // for its control characters: it is shown, not edited.
      unmappable = true;
      flags |= ImGuiInputTextFlags_ReadOnly;
    }
  }
  std::string standing;
  if (stand_ins) standing = stand_ins->shown(text);
  if (unmappable) standing = with_control_pictures(text);
  std::string& shown = stand_ins || unmappable ? standing : text;
  flags |= ImGuiInputTextFlags_CallbackCharFilter;
  void* filter_data = const_cast<ControlStandIns*>(stand_ins);
  ImGui::SetNextItemWidth(width);
  const FieldText shortened = begin_field_text(id_text, shown, width);
  TextProbe probe;
  bool changed = false;
  {
    PicturedCopy copy(stand_ins);
    changed = hint ? ImGui::InputTextWithHint(id_text, hint, &shown, flags, &filter_typed, filter_data)
                   : ImGui::InputText(id_text, &shown, flags, &filter_typed, filter_data);
  }
  const std::string_view drawn = shortened.shortened ? std::string_view()
                                 : shown.empty() && hint ? std::string_view(hint)
                                                         : std::string_view(shown);
  probe.done("input", id_text, {drawn}, {}, ImGui::IsItemActive());
  end_field_text(shortened, shown);
  if (changed && stand_ins) text = stand_ins->taken_back(shown);
  // The stand-ins hold from the frame the edit begins to its end.
  if (g.ActiveId == id && edit.id != id) {
    edit.id = id;
    edit.stand_ins = stand_ins ? std::optional<ControlStandIns>(*stand_ins) : std::nullopt;
    // The editor keeps what it can undo when the same field is entered
    // again; an earlier edit's steps may hold other stand-ins, and what it
    // left is stored already. Undo goes back to where this edit began.
    forget_earlier_edits(id);
  }
  return changed && !unmappable;
}

bool typed_text_pending() {
  const ImGuiContext& g = *GImGui;
  const ImGuiInputTextState& state = g.InputTextState;
  if (g.ActiveId == 0 || state.ID != g.ActiveId || state.InitialTextA.Size == 0) return false;
  // The editor writes its text out as UTF-8 (TextA) in every frame the field
  // is typed in, from the first on.
  return state.TextAIsValid && std::strcmp(state.TextA.Data, state.InitialTextA.Data) != 0;
}

FieldResponse input_text(const char* id_text, std::string& buffer, float width, bool enabled,
                         ImGuiInputTextFlags flags) {
  FieldResponse r;
  ImGui::BeginDisabled(!enabled);
  r.changed = text_field(id_text, nullptr, buffer, width > 0 ? width : ImGui::CalcItemWidth(), flags);
  ImGui::EndDisabled();
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  r.active = ImGui::IsItemActive();
  r.leave = leave_field(r.changed);
  if (g_recorder) record_last_item("input", id_text, enabled, buffer);
  return r;
}

Response typed_text(const char* id_text, std::string& value, float width, bool enabled) {
  std::string& buffer = typed_buffer(ImGui::GetID(id_text), value);
  const FieldResponse field = input_text(id_text, buffer, width, enabled);
  Response r;
  r.hovered = field.hovered;
  if (field.leave.left && field.leave.enabled && buffer != value) {
    value = buffer;
    r.changed = true;
  }
  return r;
}

FieldText begin_field_text(const char* id_text, std::string_view text, float width) {
  FieldText f;
  if (text.empty() || ImGui::GetActiveID() == ImGui::GetID(id_text)) return f;
  const float room = width - 2.0f * ImGui::GetStyle().FramePadding.x;
  if (ImGui::CalcTextSize(text.data(), text.data() + text.size()).x <= room) return f;
  f.shortened = true;
  f.shown = fit_text(text, room - 1.0f);
  f.colour = ImGui::GetColorU32(ImGuiCol_Text);
  // The toolkit's own text is hidden; the shortened one is drawn in its place.
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0, 0, 0, 0));
  return f;
}

void end_field_text(const FieldText& f, std::string_view text) {
  if (!f.shortened) return;
  ImGui::PopStyleColor();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  if (!ImGui::IsItemActive()) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 at(min.x + style.FramePadding.x, min.y + (max.y - min.y - ImGui::GetFontSize()) * 0.5f);
    ImDrawList* list = ImGui::GetWindowDrawList();
    TextProbe probe(list);
    add_text(list, ImGui::GetFont(), ImGui::GetFontSize(), at, f.colour, f.shown);
    probe.done_at("input", "##shortened", f.shown, ImGui::GetFont(), min, max, text);
  }
  hover_text(text);
}

Response typed_number(const char* id_text, std::int64_t& value, std::int64_t min, std::int64_t max, float width,
                      bool enabled) {
  std::string& buffer = typed_buffer(ImGui::GetID(id_text), std::to_string(value));
  // Any text may be typed: one that is no whole number is refused when the
  // field is left, never read as some other number.
  const FieldResponse field = input_text(id_text, buffer, width, enabled);
  Response r;
  r.hovered = field.hovered;
  if (!field.leave.left || !field.leave.enabled) return r;
  const std::optional<std::int64_t> number = typed_whole_number(buffer, min, max);
  if (number && *number != value) {
    value = *number;
    r.changed = true;
  }
  return r;
}

namespace {

template <class T>
constexpr ImGuiDataType kDataType = std::is_same_v<T, std::int32_t>    ? ImGuiDataType_S32
                                    : std::is_same_v<T, std::uint32_t> ? ImGuiDataType_U32
                                                                       : ImGuiDataType_Float;

// Whether a value last drawn in `frame` of `context` was drawn in this
// frame or the one before, of the current context.
bool drawn_since(int frame, const ImGuiContext* context) {
  return context == GImGui && frame >= ImGui::GetFrameCount() - 1 && frame <= ImGui::GetFrameCount();
}

// A dragged value being typed in: the text its editor began with, the text
// it holds now, and the last frame it was drawn in (of which context).
struct DragTyping {
  std::string began;
  std::string text;
  int frame = -1;
  const ImGuiContext* context = nullptr;
};

// One entry per dragged value being typed in (the one being left and the
// one being entered, at most), dropped once it is left.
std::unordered_map<ImGuiID, DragTyping>& drag_typings() {
  static std::unordered_map<ImGuiID, DragTyping> typings;
  return typings;
}

// A value being dragged with the mouse (or the keys of navigation): where
// the drag has taken it so far, and the last frame it was drawn in (of
// which context). The value itself takes it once, at the release.
template <class T>
struct Drag {
  T value{};
  int frame = -1;
  const ImGuiContext* context = nullptr;
};

// One entry per value being dragged (one at a time), dropped at its release.
template <class T>
std::unordered_map<ImGuiID, Drag<T>>& drags() {
  static std::unordered_map<ImGuiID, Drag<T>> moving;
  return moving;
}

template <class T>
std::optional<T> typed_value(std::string_view text, T min, T max) {
  if constexpr (std::is_floating_point_v<T>) {
    const std::optional<double> v = typed_decimal_number(text, min, max);
    return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
  } else {
    const std::optional<std::int64_t> v = typed_whole_number(text, min, max);
    return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
  }
}

// What was typed into a dragged value, once it is left: a text other than
// the one the typing began with becomes the value when it is a number of
// the value's kind; any other is refused, and the value stays.
template <class T>
bool take_typed(const DragTyping& typing, T& value, T min, T max, bool usable) {
  if (!usable || typing.text == typing.began) return false;
  const std::optional<T> typed = typed_value(typing.text, min, max);
  if (!typed || *typed == value) return false;
  value = *typed;
  return true;
}

template <class T>
bool drag_value(const char* id_text, T& value, float speed, T min, T max, const char* format, float width,
                bool enabled) {
  ImGuiContext& g = *GImGui;
  ImGui::BeginDisabled(!enabled);
  // A value left because the show lock came on drops what was typed.
  const bool usable = !(g.CurrentItemFlags & ImGuiItemFlags_Disabled);
  ImGui::SetNextItemWidth(width);
  const ImGuiID id = ImGui::GetID(id_text);
  std::unordered_map<ImGuiID, DragTyping>& typings = drag_typings();
  auto typing = typings.find(id);
  // A value not drawn in the frame after it was typed in forgets the typing.
  if (typing != typings.end() && !drawn_since(typing->second.frame, typing->second.context)) {
    typings.erase(typing);
    typing = typings.end();
  }
  bool changed = false;
  T drawn_value = value;  // the drag's value while it is dragged
  TextProbe probe;
  if (typing != typings.end() && ImGui::TempInputIsActive(id)) {
    // Being typed in: the toolkit's editor in the value's place, on the text
    // as typed, which is read only once the value is left. The toolkit's own
    // typing would read the text at each key, its own way ("1,5" as 15, "-1"
    // as 4294967295).
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 at = window->DC.CursorPos;
    const ImRect frame(at, ImVec2(at.x + ImGui::CalcItemWidth(), at.y + ImGui::GetFrameHeight()));
    ImGui::ItemSize(frame, g.Style.FramePadding.y);
    if (ImGui::ItemAdd(frame, id, &frame, ImGuiItemFlags_Inputable)) {
      char buffer[64];
      const std::size_t n = std::min(typing->second.text.size(), sizeof buffer - 1);
      std::memcpy(buffer, typing->second.text.data(), n);
      buffer[n] = '\0';
      const ImGuiInputTextFlags flags = ImGuiInputTextFlags_AutoSelectAll;
      if (ImGui::TempInputText(frame, id, id_text, buffer, static_cast<int>(sizeof buffer),
                               flags | static_cast<ImGuiInputTextFlags>(ImGuiInputTextFlags_NoMarkEdited))) {
        typing->second.text = buffer;
      }
    }
    typing->second.frame = ImGui::GetFrameCount();
    const bool still = ImGui::TempInputIsActive(id);
    if (g_recorder) probe.done("input", id_text, {typing->second.text}, {}, still);
    if (!still) {
      changed = take_typed(typing->second, value, min, max, usable);
      typings.erase(typing);
    } else if (taking_typed_text()) {
      // Taken as it stands, the typing going on from there.
      changed = take_typed(typing->second, value, min, max, usable);
      typing->second.began = typing->second.text;
    }
  } else {
    if (typing != typings.end()) {
      // Left before it was drawn in this frame.
      changed = take_typed(typing->second, value, min, max, usable);
      typings.erase(typing);
    }
    // A drag is one change: the value drawn follows the mouse, and the
    // value itself takes where it ends, once, when the drag is released.
    std::unordered_map<ImGuiID, Drag<T>>& moving = drags<T>();
    auto drag = moving.find(id);
    // A value not drawn in the frame after it was dragged drops the drag.
    if (drag != moving.end() && !drawn_since(drag->second.frame, drag->second.context)) {
      moving.erase(drag);
      drag = moving.end();
    }
    T shown = drag != moving.end() ? drag->second.value : value;
    const bool dragged =
        ImGui::DragScalar(id_text, kDataType<T>, &shown, speed, &min, &max, format, ImGuiSliderFlags_AlwaysClamp);
    const bool typing_begun = ImGui::TempInputIsActive(id);
    if (typing_begun) {
      // Typing began in this frame: the value stays as it is until the
      // field is left.
      if (drag != moving.end()) moving.erase(drag);
      const ImGuiInputTextState& state = g.InputTextState;
      DragTyping& begun = typings[id];
      begun.began = state.InitialTextA.Size > 0 ? state.InitialTextA.Data : "";
      begun.text = state.TextAIsValid && state.TextA.Size > 0 ? state.TextA.Data : begun.began;
      begun.frame = ImGui::GetFrameCount();
      begun.context = &g;
    } else if (ImGui::IsItemActive()) {
      if (dragged || drag != moving.end()) moving[id] = Drag<T>{shown, ImGui::GetFrameCount(), &g};
    } else if (drag != moving.end()) {
      // Released; a drag left because the show lock came on changes nothing.
      if (usable && shown != value) {
        value = shown;
        changed = true;
      }
      moving.erase(drag);
    }
    if (!typing_begun && ImGui::IsItemActive()) drawn_value = shown;
    if (g_recorder) {
      char drawn[64];
      std::snprintf(drawn, sizeof drawn, format, drawn_value);
      probe.done("drag", id_text, {typing_begun ? std::string() : std::string(drawn)}, {}, ImGui::IsItemActive());
    }
  }
  ImGui::EndDisabled();
  if (g_recorder) {
    char drawn[64];
    std::snprintf(drawn, sizeof drawn, format, drawn_value);
    record_last_item("drag", id_text, enabled,
                     std::is_floating_point_v<T> ? std::string(drawn) : std::to_string(drawn_value));
  }
  return changed && enabled;
}

}  // namespace

bool drag_number(const char* id_text, std::int32_t& value, float speed, std::int32_t min, std::int32_t max,
                 const char* format, float width, bool enabled) {
  return drag_value(id_text, value, speed, min, max, format, width, enabled);
}

bool drag_number(const char* id_text, std::uint32_t& value, float speed, std::uint32_t min, std::uint32_t max,
                 const char* format, float width, bool enabled) {
  return drag_value(id_text, value, speed, min, max, format, width, enabled);
}

bool drag_number(const char* id_text, float& value, float speed, float min, float max, const char* format, float width,
                 bool enabled) {
  return drag_value(id_text, value, speed, min, max, format, width, enabled);
}

float dragged_value(const char* id_text, float value) {
  const std::unordered_map<ImGuiID, Drag<float>>& moving = drags<float>();
  const auto drag = moving.find(ImGui::GetID(id_text));
  return drag != moving.end() && drawn_since(drag->second.frame, drag->second.context) ? drag->second.value : value;
}

Response checkbox(const char* id_text, bool& value, bool enabled) {
  Response r;
  ImGui::BeginDisabled(!enabled);
  TextProbe probe;
  r.changed = ImGui::Checkbox(id_text, &value);
  probe.done("checkbox", id_text, {visible_label(id_text)});
  r.clicked = r.changed;
  ImGui::EndDisabled();
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  if (g_recorder) record_last_item("checkbox", id_text, enabled, value ? "on" : "off");
  return r;
}

bool menu_item(const char* id_text, std::string_view shortcut, bool enabled, bool selected) {
  // The shortcut stands at the menu's right edge, at least this far from the
  // label; the menu grows to hold both.
  constexpr float kShortcutGap = 24.0f;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const std::string_view label = visible_label(id_text);
  const float shortcut_width = ImGui::CalcTextSize(shortcut.data(), shortcut.data() + shortcut.size()).x;
  if (!shortcut.empty()) {
    const float needed = ImGui::CalcTextSize(label.data(), label.data() + label.size()).x + kShortcutGap + shortcut_width;
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorPos.x + needed);
  }
  TextProbe probe;
  const bool clicked = ImGui::MenuItem(id_text, nullptr, selected, enabled);
  if (!shortcut.empty()) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const ImVec2 at(window->WorkRect.Max.x - shortcut_width, (min.y + max.y - ImGui::GetFontSize()) * 0.5f);
    const float alpha = enabled ? 1.0f : ImGui::GetStyle().DisabledAlpha;
    add_text(window->DrawList, ImGui::GetFont(), ImGui::GetFontSize(), at,
             ImGui::GetColorU32(ImGuiCol_TextDisabled, alpha), shortcut);
  }
  probe.done("menu-item", id_text, {label, shortcut});
  if (g_recorder) record_last_item("menu-item", id_text, enabled);
  return clicked && enabled;
}

bool begin_menu(const char* id_text, bool enabled) {
  // An open menu makes its list the current window: its own place is
  // estimated from where it starts.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImGuiID id = ImGui::GetID(id_text);
  const std::string_view shown = visible_label(id_text);
  const ImVec2 label = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
  const float h = ImGui::GetFrameHeight();
  TextProbe probe;
  const ImFont* font = ImGui::GetFont();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kPopupPadding);
  const bool open = ImGui::BeginMenu(id_text, enabled);
  ImGui::PopStyleVar();
  if (g_recorder) {
    if (open) {
      probe.done_at("menu", id_text, shown, font, at,
                    ImVec2(at.x + label.x + ImGui::GetStyle().ItemSpacing.x, at.y + h));
    } else {
      probe.done("menu", id_text, {shown});
    }
    if (!open) {
      record_last_item("menu", id_text, enabled);
    } else {
      RecordedItem item;
      item.kind = "menu";
      item.label = shown;
      item.id_text = id_text;
      item.id = id;
      item.min = at;
      item.max = ImVec2(at.x + label.x + ImGui::GetStyle().ItemSpacing.x, at.y + h);
      item.enabled = enabled;
      add_recorded_item(std::move(item));
    }
  }
  return open;
}

bool begin_combo(const char* id_text, std::string_view preview, float width, bool enabled, std::string_view full) {
  const std::string shown(preview);
  if (!enabled) ImGui::BeginDisabled();
  if (width > 0) ImGui::SetNextItemWidth(width);
  // An open combo box makes its list the current window, so its own place is
  // taken before.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = width > 0 ? width : ImGui::CalcItemWidth();
  const ImGuiID id = ImGui::GetID(id_text);
  const float h = ImGui::GetFrameHeight();
  const bool disabled_scope = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  TextProbe probe;
  const ImFont* font = ImGui::GetFont();
  // Taken before the list may open and become the current window.
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  // The list's margin is the popups' one (the toolkit takes its sides from the
  // frame padding and its top and bottom from the window padding).
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kPopupPadding);
  // The toolkit would draw the preview only up to a "##" in it: it is drawn
  // here, where the toolkit draws it, whole.
  bool open = ImGui::BeginCombo(id_text, nullptr);
  ImGui::PopStyleVar();
  const ImVec4 clip(at.x, at.y, std::max(at.x, at.x + w - h), at.y + h);
  add_text(list, font, ImGui::GetFontSize(), ImVec2(at.x + style.FramePadding.x, at.y + style.FramePadding.y), colour,
           shown, &clip);
  probe.done_at("combo", id_text, shown, font, at, ImVec2(at.x + w, at.y + h), full, open);
  if (g_recorder) {
    RecordedItem item;
    item.kind = "combo";
    item.label = visible_label(id_text);
    item.id_text = id_text;
    item.id = id;
    item.min = at;
    item.max = ImVec2(at.x + w, at.y + h);
    item.enabled = enabled && !disabled_scope;
    item.text = shown;
    g_recorder->add(std::move(item));
  }
  if (open && !enabled) {
    // A disabled combo box does not open; one left open when it became
    // disabled closes.
    ImGui::EndCombo();
    open = false;
  }
  if (!enabled) ImGui::EndDisabled();
  return open;
}

bool selectable(const char* id_text, bool selected, bool enabled) {
  const ImGuiSelectableFlags flags = enabled ? 0 : ImGuiSelectableFlags_Disabled;
  TextProbe probe;
  const bool clicked = ImGui::Selectable(id_text, selected, flags);
  probe.done("item", id_text, {visible_label(id_text)});
  if (g_recorder) record_last_item("item", id_text, enabled);
  return clicked && enabled;
}

std::string id_of(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c == '#') {
      out += "\\h";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace {

// Records the last item as one showing `text`, with `id` as its widget id.
void record_text_item(std::string_view kind, std::string_view text, const char* id, bool enabled,
                      std::string_view content = {}) {
  if (!g_recorder) return;
  RecordedItem item;
  item.kind = kind;
  item.label = text;
  item.id_text = std::string(text) + id;
  item.id = ImGui::GetItemID();
  item.min = ImGui::GetItemRectMin();
  item.max = ImGui::GetItemRectMax();
  item.enabled = enabled && !(GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled);
  item.text = content;
  g_recorder->add(std::move(item));
}

ImU32 label_colour(bool enabled) {
  return ImGui::GetColorU32(ImGuiCol_Text, enabled ? 1.0f : ImGui::GetStyle().DisabledAlpha);
}

}  // namespace

bool selectable_text(std::string_view text, const char* id, bool selected, bool enabled) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  // Where the toolkit puts a choice's label: at the cursor, on the line's
  // text baseline.
  const ImVec2 at(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
  const float width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
  ImGuiSelectableFlags flags = ImGuiSelectableFlags_SpanAvailWidth;
  if (!enabled) flags |= ImGuiSelectableFlags_Disabled;
  TextProbe probe;
  // As wide as the text for the list's layout; clicks are taken across the
  // list's whole width, as for any choice.
  const bool clicked = ImGui::Selectable(id, selected, flags, ImVec2(width, 0.0f));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const ImVec4 clip(min.x, min.y, max.x, max.y);
  add_text(window->DrawList, ImGui::GetFont(), ImGui::GetFontSize(), at, label_colour(enabled), text, &clip);
  const std::string id_text = std::string(text) + id;
  probe.done("item", id_text, {text});
  record_text_item("item", text, id, enabled);
  return clicked && enabled;
}

bool menu_item_text(std::string_view text, const char* id, std::string_view shortcut, bool enabled, bool selected) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  constexpr float kShortcutGap = 24.0f;
  const float label_width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
  const float shortcut_width = ImGui::CalcTextSize(shortcut.data(), shortcut.data() + shortcut.size()).x;
  if (!shortcut.empty()) {
    window->DC.CursorMaxPos.x =
        std::max(window->DC.CursorMaxPos.x, window->DC.CursorPos.x + label_width + kShortcutGap + shortcut_width);
  }
  // The menu's label column holds the text as it holds the toolkit's own
  // labels; the text stands where the toolkit puts them.
  window->DC.MenuColumns.DeclColumns(0.0f, label_width, 0.0f, 0.0f);
  const ImVec2 at(window->DC.CursorPos.x + window->DC.MenuColumns.OffsetLabel, window->DC.CursorPos.y);
  TextProbe probe;
  const bool clicked = ImGui::MenuItem(id, nullptr, selected, enabled);
  add_text(window->DrawList, ImGui::GetFont(), ImGui::GetFontSize(), at, label_colour(enabled), text);
  if (!shortcut.empty()) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const ImVec2 key_at(window->WorkRect.Max.x - shortcut_width, (min.y + max.y - ImGui::GetFontSize()) * 0.5f);
    const float alpha = enabled ? 1.0f : ImGui::GetStyle().DisabledAlpha;
    add_text(window->DrawList, ImGui::GetFont(), ImGui::GetFontSize(), key_at,
             ImGui::GetColorU32(ImGuiCol_TextDisabled, alpha), shortcut);
  }
  const std::string id_text = std::string(text) + id;
  probe.done("menu-item", id_text, {text, shortcut});
  record_text_item("menu-item", text, id, enabled);
  return clicked && enabled;
}

Response checkbox_text(std::string_view text, const char* id, bool& value, bool enabled) {
  Response r;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return r;
  ImGui::BeginDisabled(!enabled);
  const ImGuiStyle& style = ImGui::GetStyle();
  TextProbe probe;
  r.changed = ImGui::Checkbox(id, &value);
  const ImVec2 box_min = ImGui::GetItemRectMin();
  const ImVec2 box_max = ImGui::GetItemRectMax();
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  // The text, where the toolkit puts a check box's label; a click on it
  // toggles the box.
  ImGui::SameLine(0.0f, style.ItemInnerSpacing.x);
  const ImVec2 text_at = ImGui::GetCursorScreenPos();
  const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const std::string text_id = std::string(id) + "-text";
  if (ImGui::InvisibleButton(text_id.c_str(), ImVec2(std::max(size.x, 1.0f), box_max.y - box_min.y)) && enabled) {
    value = !value;
    r.changed = true;
  }
  r.hovered = r.hovered || ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  add_text(window->DrawList, ImGui::GetFont(), ImGui::GetFontSize(),
           ImVec2(text_at.x, box_min.y + style.FramePadding.y), ImGui::GetColorU32(ImGuiCol_Text), text);
  ImGui::EndDisabled();
  r.clicked = r.changed;
  const std::string id_text = std::string(text) + id;
  if (g_recorder) {
    probe.done_at("checkbox", id_text, text, ImGui::GetFont(), box_min,
                  ImVec2(text_at.x + size.x, box_max.y));
    RecordedItem item;
    item.kind = "checkbox";
    item.label = text;
    item.id_text = id_text;
    item.id = ImGui::GetID(id);
    item.min = box_min;
    item.max = ImVec2(text_at.x + size.x, box_max.y);
    item.enabled = enabled;
    item.text = value ? "on" : "off";
    add_recorded_item(std::move(item));
  }
  return r;
}

void escape_closes_popup() {
  ImGuiContext& g = *GImGui;
  if (g.OpenPopupStack.Size == 0 || !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return;
  // Everything above the top-most modal dialog closes: a menu with its
  // submenus, a list, a popup.
  int keep = 0;
  for (int i = 0; i < g.OpenPopupStack.Size; ++i) {
    const ImGuiWindow* window = g.OpenPopupStack[i].Window;
    if (window && (window->Flags & ImGuiWindowFlags_Modal)) keep = i + 1;
  }
  if (keep < g.OpenPopupStack.Size) ImGui::ClosePopupToLevel(keep, true);
}

void space(ImVec2 size) { ImGui::Dummy(size); }

}  // namespace orvane::ui
