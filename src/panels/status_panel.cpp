#include "panels/status_panel.h"

#include "panels/placeholder.h"

namespace orvane {

void status_line(AppState&, const WorkerStatus&, std::size_t, bool) {}

void input_status_row(std::size_t input, float, AppState&, const WorkerStatus&, bool) {
  ImGui::PushID(static_cast<int>(input));
  panel_placeholder("input-status", ImVec2(1.0f, 28.0f));
  ImGui::PopID();
}

void reception_status(AppState&, bool, const WorkerStatus&) {
  panel_placeholder("reception", ImVec2(ImGui::GetContentRegionAvail().x, 30.0f));
}

void level_meter(float) { panel_placeholder("meter", ImVec2(ImGui::GetContentRegionAvail().x, 6.0f)); }

void status_log_list(const std::deque<LogEntry>&) {}

}  // namespace orvane
