/*
 * Splits argv into help and version flags, long options with their values, and positional words,
 * checking each long option against the caller's table. help_or_version then acts on the two
 * flags, and the converters accept option text only when the whole string is a number.
 */
#include "common/args.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tools {

bool parse_args(int argc, char** argv, const std::vector<OptionDef>& options, ParsedArgs& out,
                std::string& err) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      out.help = true;
      continue;
    }
    if (a == "--version") {
      out.version = true;
      continue;
    }
    // A single dash followed by anything but a second dash is rejected, so "-x" fails while a lone
    // "-" falls through as positional.
    if (a.size() >= 2 && a[0] == '-' && a[1] != '-') {
      err = "unknown option " + a;
      return false;
    }
    // "--" alone, being shorter than three characters, is kept as a positional word.
    if (a.size() < 3 || a[0] != '-' || a[1] != '-') {
      out.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    bool inline_value = false;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inline_value = true;
    }
    const OptionDef* opt = nullptr;
    // If the table repeats a name, the last entry wins.
    for (const auto& s : options) {
      if (name == s.name) opt = &s;
    }
    if (opt == nullptr) {
      err = "unknown option --" + name;
      return false;
    }
    // The next argument is taken as the value even when it begins with dashes.
    if (opt->has_value && !inline_value) {
      if (i + 1 >= argc) {
        err = "option --" + name + " needs a value";
        return false;
      }
      value = argv[++i];
    } else if (!opt->has_value && inline_value) {
      err = "option --" + name + " takes no value";
      return false;
    }
    out.opts.emplace_back(name, value);
  }
  return true;
}

void help_or_version(const ParsedArgs& args, const char* program, const char* usage) {
  if (args.help) std::fputs(usage, stdout);
  else if (args.version) std::printf("%s %s\n", program, TAVREL_VERSION);
  else return;
  // The process ends here with status 0, or 4 when standard output cannot be flushed.
  std::exit(std::fflush(stdout) == 0 ? 0 : 4);
}

bool to_int64(const std::string& s, int64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool to_double(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtod also takes leading whitespace, hexadecimal, "inf" and "nan"; only trailing characters
  // make the text fail.
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

}  // namespace tools
