#pragma once

// The program's standard error: the usage text, a start-up failure and the
// few messages that have no other place (the fonts found or missing, a data
// folder that could not be moved, a thread that could not be started). Each
// text is written whole and at once: nothing waits in a buffer when the
// process is ended, and the lines of two threads do not mix.
//
// On Windows the program is a windowed program without a console of its own.
// Started with standard error redirected (to a file, a pipe, NUL), it writes
// there, as UTF-8; started from a console (a command prompt) without a
// redirection, it writes to that console, as the console's own characters;
// started otherwise (from Explorer, a shortcut) its standard error goes
// nowhere.

#include <string_view>

namespace orvane {

// Sets standard error up as above. Called first thing in main, before any
// other thread starts.
void set_up_error_output();

// Writes UTF-8 text (whole lines, each ending in a line feed) to standard
// error.
void write_error_text(std::string_view text);

}  // namespace orvane
