namespace orvane::test {

extern const bool kRunsLinuxOnlyCases;
const bool kRunsLinuxOnlyCases = false;

}  // namespace orvane::test
