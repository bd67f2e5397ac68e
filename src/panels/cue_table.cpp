#include "panels/cue_table.h"

#include "panels/placeholder.h"

namespace orvane {

void cue_list_panel(float available_height, AppState&, bool, const WorkerStatus&, const std::vector<Cue>&) {
  panel_placeholder("cue-table", ImVec2(ImGui::GetContentRegionAvail().x, available_height));
}

void delete_cue_details(const Cue&) { panel_placeholder("cue-details", ImVec2(ImGui::GetContentRegionAvail().x, 30.0f)); }

}  // namespace orvane
