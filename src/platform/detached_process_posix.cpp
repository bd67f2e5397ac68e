/*
 * Builds an argument vector with the program name first and hands it to spawn_reaped, and a
 * nonzero return becomes the error text.
 */
#include "platform/detached_process.h"

#include <utility>

#include "platform/files.h"
#include "platform/spawn_posix.h"

namespace orvane {

Status<std::string> start_detached(const std::string& program, const std::vector<std::string>& args,
                                   bool search_path) {
  std::vector<std::string> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  const int rc = spawn_reaped(std::move(argv), SpawnSetup{search_path, true, false});
  if (rc != 0) return fail(system_error_text(rc));
  return ok();
}

}  // namespace orvane
