// The import's fatal input error: a message naming the file (and its line or record),
// raised while reading and caught by main, which removes the unfinished output and
// ends with kExitInput.
#pragma once

#include <stdexcept>
#include <string>

namespace timp {

inline constexpr int kExitUsage = 2;
inline constexpr int kExitInput = 3;
inline constexpr int kExitWrite = 4;

struct InputError : std::runtime_error {
  explicit InputError(const std::string& msg) : std::runtime_error(msg) {}
};

// "FILE:LINE: " for messages about a line of a text file.
inline std::string at_line(const std::string& file, int64_t line) {
  return file + ":" + std::to_string(line) + ": ";
}

}  // namespace timp

namespace timp {

// A file of the output that could not be written (exit status kExitWrite).
struct WriteError : std::runtime_error {
  explicit WriteError(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace timp
