/*
 * Marks this build as one that runs the Linux-only cases.
 */
namespace orvane::test {

// Without extern, a namespace-scope const would have internal linkage and linux_only.cpp could not
// link to it.
extern const bool kRunsLinuxOnlyCases;
const bool kRunsLinuxOnlyCases = true;

}  // namespace orvane::test
