# Test sources that build and run on Linux only: they are left out of the
# Windows build. Each entry is a path relative to tests/, with its reason in a
# comment above it, e.g.
#   # needs the PulseAudio server
#   audio/sound_server_test.cpp
set(ORVANE_LINUX_ONLY_TEST_SOURCES
)
