/*
 * Builds the OSC address of a clip's transport type from layer and clip-slot numbers.
 */
#include "arena/arena.h"

namespace orvane::arena {

std::string transporttype_address(std::int64_t layer, std::int64_t clip) {
  return "/composition/layers/" + std::to_string(layer) + "/clips/" + std::to_string(clip) + "/transporttype";
}

}  // namespace orvane::arena
