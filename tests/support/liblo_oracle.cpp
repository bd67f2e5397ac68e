/*
 * Maps each argument's variant index to its OSC tag; index 0 (int32) gives 'i', index 4 (string)
 * gives 's'.
 */
#include "support/liblo_oracle.h"

namespace orvane::test {

std::string osc_types_of(const std::vector<OscValue>& values) {
  std::string types;
  for (const OscValue& v : values) types.push_back("ifhds"[v.index()]);
  return types;
}

}  // namespace orvane::test
