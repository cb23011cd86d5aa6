// Command-line options of the form --name value (or --name=value) and bare --flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct OptionDef {
  const char* name;   // without the leading dashes
  bool has_value;
};

struct ParsedArgs {
  std::vector<std::pair<std::string, std::string>> opts;  // in command-line order
  std::vector<std::string> positional;
  bool help = false;     // -h or --help
  bool version = false;  // --version
};

// Parses argv; false (with a message in `err`) for an unknown option or a missing value.
bool parse_args(int argc, char** argv, const std::vector<OptionDef>& options, ParsedArgs& out,
                std::string& err);
// For -h/--help prints `usage` on standard output and for --version the program's
// name and version; both then end the process with status 0.
void help_or_version(const ParsedArgs& args, const char* program, const char* usage);
// Whole-string number conversions; false when the text is not one.
bool to_int64(const std::string& s, int64_t& v);
bool to_double(const std::string& s, double& v);

}  // namespace tools
