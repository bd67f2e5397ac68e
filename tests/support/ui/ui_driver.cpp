// The UI driver: runs frames of the real panels headless.
namespace orvane::test {}
