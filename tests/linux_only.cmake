# Test and test-support sources that mean something on Linux only (paths under
# tests/). The Windows build leaves them out; each line says why. Single test
# cases of files that build on both systems are marked in the files
# themselves, through ORVANE_LINUX_ONLY (support/linux_only.h).
set(ORVANE_LINUX_ONLY_TEST_SOURCES
  # Programs run by pid with posix_spawn: sox, pactl, Xvfb, setpriv.
  support/process.cpp
  # A private PulseAudio daemon: Windows has no such sound server.
  support/pulse_server.cpp
  app/listening_sound_server_test.cpp
  # Xvfb and the X protocol (xdotool, xwd): no X server on Windows.
  support/xvfb.cpp
  support/screen_capture.cpp

  # The Linux program itself on a private X server (Xvfb, xdotool, xwd); the
  # Windows program's cases are in program_wine_test.cpp.
  app/program.cpp
  app/program_command_line_test.cpp
  app/program_arena_save_test.cpp
  app/program_cue_table_test.cpp
  app/program_dialogs_test.cpp
  app/program_fit_test.cpp
  app/program_hostile_files_test.cpp
  app/program_live_show_test.cpp
  app/program_long_texts_test.cpp
  app/program_menu_windows_test.cpp
  app/program_show_test.cpp
  app/program_sound_server_test.cpp
  app/program_typing_test.cpp
  app/program_window_test.cpp
  # The Windows program under wine, run from this side (scripts/test-windows).
  app/program_wine_test.cpp
  # The walks of the playing scene, through either program's window on Xvfb.
  app/playing_scene.cpp
  # POSIX permission bits, owners (setpriv) and symbolic links of show files
  # (the read-only attribute, Windows' form, is in show_files_test.cpp).
  app/show_file_modes_test.cpp
  # zenity and xdg-open, the Linux dialogs and file manager, with shell-script
  # stand-ins (explorer: platform/open_folder_test_windows.cpp).
  app/zenity_dialogs_test.cpp
  # glibc's inet_pton as the oracle of the address rules (the rules are the
  # same code on both systems).
  app/ip_literal_oracle_test.cpp
  # Text drawn through the program's own GUI host on Xvfb.
  theme/text_pixels_test.cpp
  # Keys, characters and clicks played through the program's own GUI host on
  # Xvfb; the Windows program's host takes them from a real keyboard under
  # wine (program_wine_test.cpp).
  theme/host_input_test.cpp
  # The program's own application given recorded input through that host;
  # the Windows program takes the same steps from a real keyboard under wine
  # (program_wine_test.cpp).
  theme/program_input_test.cpp
  # The Linux sound server asked for its default source, and captured from
  # through ALSA's PulseAudio plugin. Windows captures through WASAPI, tested
  # under wine against the peers' private PulseAudio
  # (audio/wasapi_capture_test_windows.cpp).
  audio/sound_server_test.cpp
  audio/pulse_capture_test.cpp
  # Linux scheduling (SCHED_RR, nice, RLIMIT_RTPRIO, CAP_SYS_NICE) checked in
  # forked children; thread_priority_report_test.cpp runs everywhere.
  platform/thread_priority_test.cpp
  worker/worker_priority_test.cpp
  # The installer and the download page started through shell-script
  # stand-ins (sessions, xdg-open on PATH); Windows: the *_windows.cpp tests
  # of the installer and the download page.
  updater/hand_over_start_test.cpp
)
