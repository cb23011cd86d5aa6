// Free-form records: any text is read as records of integers and texts, or
// rejected with an input error. And every line that a one-go reader (of plain
// haplotype records, or of plain records of mixed values) takes gives the values the
// full rules give for a record on that line.
#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "harness.h"
#include "input/freeform.h"

namespace {

// Four head values (the last the count n, 0..cap) and n values by the full rules, as
// read_plain_record takes them; false when the line does not hold them all.
bool full_rules(std::string_view line, int32_t cap, std::vector<int32_t>& vals) {
  tav::FreeTokens t(line);
  size_t want = 4;
  std::string_view v;
  bool q = false, null = false;
  while (vals.size() < want) {
    int32_t x = 0;
    if (!t.next(v, q, null) || t.open_quote() || q || null || !tav::parse_int32(v, x)) return false;
    vals.push_back(x);
    if (vals.size() == 4) {
      if (x < 0 || x > cap) return false;
      want += static_cast<size_t>(x);
    }
  }
  return true;
}

// Calls take(line) for each line of the input, each alone in a block of its exact
// size, so that a read past it shows.
template <class Take>
void each_line(const char* data, size_t size, Take&& take) {
  size_t at = 0;
  while (at < size) {
    const char* nl = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
    const size_t len = (nl != nullptr ? static_cast<size_t>(nl - data) : size) - at;
    std::unique_ptr<char[]> line(new char[len + 1]);
    std::memcpy(line.get(), data + at, len);
    take(std::string_view(line.get(), len));
    at += len + 1;
  }
}

void check_plain_records(const char* data, size_t size) {
  constexpr int32_t kCap = 300;
  std::vector<int32_t> out(kCap), want;
  each_line(data, size, [&](std::string_view line) {
    int32_t head[4];
    if (tav::read_plain_record(line, head, 4, out.data(), kCap)) {
      want.clear();
      if (!full_rules(line, kCap, want)) tavfuzz::broken("plain record taken");
      for (size_t i = 0; i < want.size(); ++i) {
        if ((i < 4 ? head[i] : out[i - 4]) != want[i]) tavfuzz::broken("plain record values");
      }
    }
  });
}

// A text of one character, two integers and a text of 17 characters, by the full
// rules; false when the line does not hold them all without an error.
bool full_fields(std::string_view line, std::string& rec) {
  tav::FreeTokens t(line);
  std::string_view v;
  bool q = false, null = false;
  for (int k = 0; k < 4; ++k) {
    if (!t.next(v, q, null) || t.open_quote()) return false;
    if (k == 1 || k == 2) {
      int32_t x = 0;
      if (q || null || !tav::parse_int32(v, x)) return false;
      rec += std::to_string(x) + "|";
    } else {
      const size_t w = k == 0 ? 1 : 17;
      rec.append(v.substr(0, w)).append(w - std::min(w, v.size()), ' ').append("|");
    }
  }
  return true;
}

void check_plain_fields(const char* data, size_t size) {
  each_line(data, size, [](std::string_view line) {
    int32_t a = 0, b = 0;
    char t1[1], t2[17];
    const tav::FreeField fields[4] = {tav::FreeField::chars(t1, 1), tav::FreeField::integer(&a),
                                      tav::FreeField::integer(&b), tav::FreeField::chars(t2, 17)};
    if (tav::read_plain_fields(line, fields, 4)) {
      std::string want;
      if (!full_fields(line, want)) tavfuzz::broken("plain fields taken");
      const std::string got = std::string(t1, 1) + "|" + std::to_string(a) + "|" + std::to_string(b) + "|" +
                              std::string(t2, 17) + "|";
      if (got != want) tavfuzz::broken("plain fields values");
    }
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavfuzz::install_hook();
  check_plain_records(reinterpret_cast<const char*>(data), size);
  check_plain_fields(reinterpret_cast<const char*>(data), size);
  tav::TextFile f;
  f.open_text("fuzz.txt", std::string(reinterpret_cast<const char*>(data), size));
  int32_t a = 0, b = 0;
  char t1[1], t2[17];
  const tav::FreeField fields[4] = {tav::FreeField::chars(t1, 1), tav::FreeField::integer(&a),
                                    tav::FreeField::integer(&b), tav::FreeField::chars(t2, 17)};
  try {
    while (tav::read_record(f, fields, 4)) {
    }
  } catch (const tavfuzz::RunEnded&) {
  }
  return 0;
}
