/*
 * Reserves an empty area of `size` under its own ID scope.
 */
#include "panels/placeholder.h"

namespace orvane {

void panel_placeholder(const char* id, ImVec2 size) {
  ImGui::PushID(id);
  ImGui::Dummy(size);
  ImGui::PopID();
}

}  // namespace orvane
