/*
 * Builds the sox command line from the input file, the caller's output options in their order,
 * then the output file, and runs it here.
 */
#include "support/process.h"
#include "support/sox.h"

namespace orvane::test {

int sox_convert(const std::filesystem::path& in, const std::vector<std::string>& output_options,
                const std::filesystem::path& out) {
  std::vector<std::string> argv = {"sox", "-D", in.string()};
  argv.insert(argv.end(), output_options.begin(), output_options.end());
  argv.push_back(out.string());
  return run_command(argv);
}

}  // namespace orvane::test
