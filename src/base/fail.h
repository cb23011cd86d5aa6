// Ending the run: every failure writes its message on standard output and on
// standard error (once, when both are the same) and ends the process at once with a
// fixed status. Control bytes in a message are written as \xNN. Only the serial
// phases call these.
#pragma once

#include <string>
#include <string_view>

namespace tav {

// Exit statuses of our own (the others are fixed by the program's input rules).
inline constexpr int kExitUsage = 2;    // thread-count argument not a positive number
inline constexpr int kExitInput = 3;    // malformed or out-of-range input file
inline constexpr int kExitWrite = 4;    // an output file could not be written
inline constexpr int kExitMemory = 6;   // a table could not be created

// A test harness (the fuzz targets) may take over the end of the run: the hook is
// called with the status after the message is written and must not return.
using FailHook = void (*)(int status);
void set_fail_hook(FailHook hook);

// Writes `line` (newline added) to standard output and standard error, flushes,
// exits with `status`.
[[noreturn]] void fail(int status, std::string_view line);
// Input error: "tavrel: FILE line N: what" (line omitted when 0), status kExitInput.
[[noreturn]] void input_error(std::string_view file, long line, std::string_view what);
// Stop with a stop code: message line on standard output, the code on standard error.
[[noreturn]] void stop_code(int code, std::string_view line);
// Which bytes `escaped` writes as \xNN: control bytes (an escape sequence in a bad
// value could retitle or recolour a terminal), or every byte outside printable ASCII.
enum class Escape { controls, non_ascii };
std::string escaped(std::string_view v, Escape which);
// True when standard output and standard error are the same file or terminal, so
// that a message written to both would show twice.
bool same_output();
// Checks standard output and ends with kExitWrite when anything failed to be written.
void check_stdout();

}  // namespace tav
