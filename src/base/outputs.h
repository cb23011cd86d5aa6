// What a run leaves behind when it ends. Output files are written under a
// temporary name beside their own and renamed into place only when the run
// completes. A run that fails, or is interrupted by SIGINT,
// SIGTERM, SIGHUP or SIGPIPE, removes its temporary files, so the files of an
// earlier run stay as they were and no cut-off file is ever left under a report's
// name.
#pragma once

#include <string>

namespace tav {

// Notes that `final_path` is being written as `temp_path`; false when the table of
// outputs is full or a path is too long (the caller then writes `final_path`
// directly).
bool add_output(const std::string& final_path, const std::string& temp_path);
// The temporary name for `final_path`: "<final_path>.tmp-<process id>".
std::string temp_name(const std::string& final_path);
// Renames every noted output into place, in the order they were noted; false (with
// errno set) at the first that fails, whose final name is then in `failed`.
bool commit_outputs(std::string& failed);
// Removes every temporary file not yet renamed. Safe in a signal handler.
void discard_outputs();
// A status line on standard error (text/statusline.h) marks itself shown here, so
// that whatever writes a message to standard error first erases it
// (`clear_status_line`) and the message starts on a line of its own; a run ended
// by a signal erases it too, so the shell's prompt does not land after it.
void mark_status_line();
void clear_status_line();
// Installs the handlers that remove the temporary files on SIGINT, SIGTERM, SIGHUP
// and SIGPIPE and then end the process by the same signal. A size limit on files
// (SIGXFSZ) is turned into a failed write, reported like a full disk.
void install_output_guards();

}  // namespace tav
