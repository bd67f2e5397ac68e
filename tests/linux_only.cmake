# Test and test-support sources that mean something on Linux only (paths under
# tests/). The Windows build leaves them out; each line says why. Single test
# cases of files that build on both systems are marked in the files
# themselves, through ORVANE_LINUX_ONLY (support/linux_only.h).
set(ORVANE_LINUX_ONLY_TEST_SOURCES
)
