// The run: banner, thread count, files, input phases in their fixed order, the
// search, and the summary lines.
#pragma once

namespace tav {

// Reads the thread-count argument: its first two characters (a blank second
// character shifts the first one right behind a "0"), as a decimal integer in which
// blanks count as nothing. False when that is not a number.
bool parse_thread_arg(const char* arg, int& value);

// Runs tavrel in the current working directory; returns the exit status. With
// `refscan` the search uses the reference scans (Store::refscan): same output, slower.
int run(int argc, char** argv, bool refscan = false);

}  // namespace tav
