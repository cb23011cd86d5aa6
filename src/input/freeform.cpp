#include "input/freeform.h"

#include <charconv>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/isa.h"

namespace tav {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A text value into its field: its leading characters, padded with blanks.
void put_text(const FreeField& fd, const char* s, size_t len) {
  const size_t w = static_cast<size_t>(fd.width);
  const size_t k = len < w ? len : w;
  if (k > 0) std::memcpy(fd.text, s, k);
  std::memset(fd.text + k, ' ', w - k);
}

}  // namespace

bool parse_int32(std::string_view tok, int32_t& out) {
  if (!tok.empty() && tok.front() == '+') tok.remove_prefix(1);
  if (tok.empty()) return false;
  if (tok.front() == '+') return false;
  auto res = std::from_chars(tok.data(), tok.data() + tok.size(), out);
  return res.ec == std::errc() && res.ptr == tok.data() + tok.size();
}

bool FreeTokens::next(std::string_view& value, bool& quoted, bool& null) {
  quoted = false;
  null = false;
  const size_t n = line_.size();
  while (pos_ < n && is_blank(line_[pos_])) ++pos_;
  if (pos_ >= n) return false;
  if (line_[pos_] == ',') {
    // A comma where a value should start: an empty (null) value.
    ++pos_;
    null = true;
    value = {};
    return true;
  }
  const char c = line_[pos_];
  if (c == '\'' || c == '"') {
    quoted = true;
    unq_.clear();
    size_t i = pos_ + 1;
    bool closed = false;
    while (i < n) {
      if (line_[i] == c) {
        if (i + 1 < n && line_[i + 1] == c) {
          unq_.push_back(c);
          i += 2;
          continue;
        }
        closed = true;
        ++i;
        break;
      }
      unq_.push_back(line_[i]);
      ++i;
    }
    if (!closed) open_quote_ = true;
    pos_ = i;
    value = unq_;
  } else {
    size_t i = pos_;
    while (i < n && !is_blank(line_[i]) && line_[i] != ',') ++i;
    value = line_.substr(pos_, i - pos_);
    pos_ = i;
  }
  // One separating comma (with blanks around it) belongs to this value.
  while (pos_ < n && is_blank(line_[pos_])) ++pos_;
  if (pos_ < n && line_[pos_] == ',') ++pos_;
  return true;
}

namespace {

// One bit per character of c[0..63] (bit i for c[i]): which are digits, and which
// are blanks or tabs.
#if defined(__SSE2__)
void classify64(const char* c, uint64_t& digits, uint64_t& blanks) {
  digits = blanks = 0;
  const __m128i lo = _mm_set1_epi8('0' - 1), hi = _mm_set1_epi8('9' + 1);
  const __m128i sp = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 16 * k));
    // Signed compares: bytes from 0x80 up are negative, so never digits.
    const __m128i d = _mm_and_si128(_mm_cmpgt_epi8(v, lo), _mm_cmplt_epi8(v, hi));
    const __m128i bl = _mm_or_si128(_mm_cmpeq_epi8(v, sp), _mm_cmpeq_epi8(v, tab));
    digits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(d))) << (16 * k);
    blanks |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(bl))) << (16 * k);
  }
}
#else
void classify64(const char* c, uint64_t& digits, uint64_t& blanks) {
  digits = blanks = 0;
  for (int w = 0; w < 8; ++w) {
    uint64_t x;
    std::memcpy(&x, c + 8 * w, 8);
    // Per byte, exactly (no carry crosses a byte): bit 7 set where the byte is not
    // '0'..'9', resp. where it is ' ' or '\t'.
    const uint64_t lo7 = 0x7F7F7F7F7F7F7F7Fu, hi = 0x8080808080808080u;
    const uint64_t y = x ^ 0x3030303030303030u;
    const uint64_t nondigit = (((y & lo7) + 0x7676767676767676u) | y) & hi;
    const uint64_t sp = x ^ 0x2020202020202020u, tb = x ^ 0x0909090909090909u;
    const uint64_t isblank = ~((((sp & lo7) + lo7) | sp) & (((tb & lo7) + lo7) | tb)) & hi;
    // Gather bit 7 of each byte into 8 bits, byte 0 lowest.
    const uint64_t magic = 0x0102040810204080u;
    digits |= (((~nondigit & hi) >> 7) * magic >> 56 & 0xFF) << (8 * w);
    blanks |= ((isblank >> 7) * magic >> 56 & 0xFF) << (8 * w);
  }
}
#endif

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// One bit per character of c[0..63]: which are commas or quotes (' or ").
#if defined(__SSE2__)
uint64_t marks64(const char* c) {
  uint64_t m = 0;
  const __m128i comma = _mm_set1_epi8(','), q1 = _mm_set1_epi8('\''), q2 = _mm_set1_epi8('"');
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 16 * k));
    const __m128i e = _mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_or_si128(_mm_cmpeq_epi8(v, q1), _mm_cmpeq_epi8(v, q2)));
    m |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(e))) << (16 * k);
  }
  return m;
}
#else
uint64_t marks64(const char* c) {
  uint64_t m = 0;
  const uint64_t lo7 = 0x7F7F7F7F7F7F7F7Fu, hi = 0x8080808080808080u;
  // Bit 7 of each byte of x that equals the byte repeated in `rep` (exact per byte).
  auto equal = [&](uint64_t x, uint64_t rep) {
    const uint64_t y = x ^ rep;
    return ~(((y & lo7) + lo7) | y) & hi;
  };
  for (int w = 0; w < 8; ++w) {
    uint64_t x;
    std::memcpy(&x, c + 8 * w, 8);
    const uint64_t e = equal(x, 0x2C2C2C2C2C2C2C2Cu) | equal(x, 0x2727272727272727u) | equal(x, 0x2222222222222222u);
    m |= ((e >> 7) * 0x0102040810204080u >> 56 & 0xFF) << (8 * w);
  }
  return m;
}
#endif

// read_plain_fields for a line of any length, one character at a time.
bool plain_fields_bytewise(std::string_view line, const FreeField* fields, int n) {
  const char* p = line.data();
  const char* const e = p + line.size();
  for (int k = 0; k < n; ++k) {
    while (p < e && is_blank(*p)) ++p;
    const char* const s = p;
    while (p < e && !is_blank(*p) && *p != ',') ++p;
    if (p == s || *s == '\'' || *s == '"' || (p < e && *p == ',')) return false;
    const FreeField& fd = fields[k];
    const size_t len = static_cast<size_t>(p - s);
    if (fd.kind == FreeField::kInt) {
      if (len > 9) return false;
      uint32_t x = 0;
      for (const char* q = s; q < p; ++q) {
        if (!is_digit(*q)) return false;
        x = x * 10 + static_cast<uint32_t>(*q - '0');
      }
      *fd.num = static_cast<int32_t>(x);
    } else {
      put_text(fd, s, len);
    }
  }
  return true;
}

}  // namespace


namespace {

// Sixteen 16-bit lanes (two halves of SSE2, one register of AVX2); unsigned, so
// that products of non-digits wrap (they are masked off), and signed for compares.
typedef uint16_t Lanes16 __attribute__((vector_size(32)));
typedef int16_t SignedLanes16 __attribute__((vector_size(32)));
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

// The characters c[0..15] less '0', one per lane.
inline void digit_lanes(const char* c, Lanes16& d) {
  Bytes16 b;
  std::memcpy(&b, c, sizeof b);
  d = __builtin_convertvector(b, Lanes16) - static_cast<uint16_t>('0');
}

// For every position i of c[0..63]: the value of the (at most) four digits that end
// at c[i], read back to the first non-digit: c[i] + 10 c[i-1] + 100 c[i-2] + 1000 c[i-3].
// Meaningful only where c[i] is a digit. c[-3..63] must be readable and hold only
// digits, blanks and tabs (which lie below '0', so a digit is what is not below it).
// The four characters of each position are loaded from memory at four offsets, so
// no lane crosses another and the runs over the start of the block need nothing extra.
// Compiled for AVX2 and for the base instruction set (base/isa.h).
TAV_CLONES void run_values64(const char* c, uint16_t* vals) {
  for (int j = 0; j < 64; j += 16) {
    Lanes16 d0, d1, d2, d3;
    digit_lanes(c + j, d0);
    digit_lanes(c + j - 1, d1);
    digit_lanes(c + j - 2, d2);
    digit_lanes(c + j - 3, d3);
    Lanes16 t = (d3 * 1000) & reinterpret_cast<Lanes16>(reinterpret_cast<SignedLanes16>(d3) >= 0);
    t = (d2 * 100 + t) & reinterpret_cast<Lanes16>(reinterpret_cast<SignedLanes16>(d2) >= 0);
    t = (d1 * 10 + t) & reinterpret_cast<Lanes16>(reinterpret_cast<SignedLanes16>(d1) >= 0);
    const Lanes16 v = d0 + t;
    std::memcpy(vals + j, &v, sizeof v);
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAV_PACK_AVX2 1

// For each set of the eight 16-bit lanes of a vector (bit j for lane j): the byte
// shuffle that moves the lanes of the set, in order, to the front.
struct PackTable {
  uint8_t shuffle[256][16];
};

constexpr PackTable make_pack_table() {
  PackTable t{};
  for (int m = 0; m < 256; ++m) {
    int j = 0;
    for (int b = 0; b < 8; ++b) {
      if ((m >> b) & 1) {
        t.shuffle[m][2 * j] = static_cast<uint8_t>(2 * b);
        t.shuffle[m][2 * j + 1] = static_cast<uint8_t>(2 * b + 1);
        ++j;
      }
    }
    for (int i = 2 * j; i < 16; ++i) t.shuffle[m][i] = 0x80;  // a zero byte
  }
  return t;
}

alignas(64) constexpr PackTable kPack = make_pack_table();

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");

// The values at the positions of `ends`, in order, to o[0..]; returns the new end.
// Each group of eight positions writes eight numbers (the ones past its values are
// overwritten by the next group), so o must have room for eight past the values.
__attribute__((target("avx2"))) int32_t* pack_values(const uint16_t* vals, uint64_t ends, int32_t* o) {
  for (int g = 0; g < 64; g += 8) {
    const unsigned m = static_cast<unsigned>(ends >> g) & 0xFF;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vals + g));
    const __m128i sh = _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[m]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_cvtepu16_epi32(_mm_shuffle_epi8(v, sh)));
    o += __builtin_popcount(m);
  }
  return o;
}
#endif

// A head value: 1 to 9 digits after blanks, followed by a blank or the end of the line.
bool plain_head(const char*& p, const char* e, int32_t& v) {
  while (p < e && is_blank(*p)) ++p;
  const char* const s = p;
  uint32_t x = 0;
  while (p < e && is_digit(*p)) {
    if (p - s == 9) return false;
    x = x * 10 + static_cast<uint32_t>(*p - '0');
    ++p;
  }
  if (p == s || (p < e && !is_blank(*p))) return false;
  v = static_cast<int32_t>(x);
  return true;
}

}  // namespace

bool read_plain_record(std::string_view line, int32_t* head, int nhead, int32_t* out, int32_t cap) {
  const char* const a = line.data();
  const char* const e = a + line.size();
  const char* p = a;
  for (int k = 0; k < nhead; ++k) {
    if (!plain_head(p, e, head[k])) return false;
  }
  const int32_t n = head[nhead - 1];
  if (n > cap) return false;
  if (n == 0) return true;
  // p is at the blank after the count (at least three characters into the line), or
  // at the end. Blocks of 64 characters from there; the last one is copied, padded
  // with blanks, together with the four characters before it.
  uint64_t pdig = 0;  // digits of the block before
  int32_t k = 0;
  uint16_t vals[64];
  char tail[4 + 64 + 8];
  for (const char* b = p; b < e; b += 64) {
    const char* c = b;
    // 1 when a character other than a blank follows the block: a value at its end
    // goes on (a digit), or is no plain number (anything else; the next block
    // refuses it).
    const uint64_t after = e - b > 64 && !is_blank(b[64]) ? 1 : 0;
    if (e - b <= 64 || b - a < 3) {
      const size_t back = b - a < 4 ? static_cast<size_t>(b - a) : 4;
      const size_t len = e - b < 64 ? static_cast<size_t>(e - b) : 64;
      std::memset(tail, ' ', sizeof tail);
      std::memcpy(tail + 4 - back, b - back, len + back);
      c = tail + 4;
    }
    uint64_t dig, blank;
    classify64(c, dig, blank);
    if ((dig | blank) != ~uint64_t{0}) return false;
    // Digits that are the k-th (k = 1..5) of a run going back from a position.
    const uint64_t r2 = dig & ((dig << 1) | (pdig >> 63));
    const uint64_t r3 = r2 & ((dig << 2) | (pdig >> 62));
    const uint64_t r5 = r3 & ((dig << 3) | (pdig >> 61)) & ((dig << 4) | (pdig >> 60));
    if ((r5 & ((dig << 5) | (pdig >> 59))) != 0) return false;  // six digits or more
    pdig = dig;
    run_values64(c, vals);
    uint64_t ends = dig & ~((dig >> 1) | (after << 63));
#if defined(TAV_PACK_AVX2)
    // Whole groups while the record has room for them; the last values one by one.
    if (kHaveAvx2 && (ends & r5) == 0 && k + __builtin_popcountll(ends) + 8 <= n) {
      k = static_cast<int32_t>(pack_values(vals, ends, out + k) - out);
      continue;
    }
#endif
    if ((ends & r5) == 0) {
      while (ends != 0) {
        out[k++] = vals[__builtin_ctzll(ends)];
        if (k == n) return true;
        ends &= ends - 1;
      }
    } else {
      while (ends != 0) {
        const int i = __builtin_ctzll(ends);
        out[k] = vals[i];
        if ((r5 >> i) & 1) out[k] += 10000 * (c[i - 4] - '0');
        if (++k == n) return true;
        ends &= ends - 1;
      }
    }
  }
  return false;  // fewer values than the count: the record goes on
}

bool read_plain_fields(std::string_view line, const FreeField* fields, int n) {
  if (line.size() > 64) return plain_fields_bytewise(line, fields, n);
  // The line in a block of 64 characters padded with blanks (and 8 more, so that a
  // value near the end can be read 8 characters at once).
  char c[72];
  std::memset(c, ' ', sizeof c);
  std::memcpy(c, line.data(), line.size());
  uint64_t dig, blank;
  classify64(c, dig, blank);
  const uint64_t value = ~blank;
  uint64_t starts = value & ~(value << 1);
  uint64_t ends = value & ~(value >> 1);  // the last character of each value
  int last = 0;
  for (int k = 0; k < n; ++k) {
    if (starts == 0) return false;  // the record goes on
    const int i = __builtin_ctzll(starts);
    last = __builtin_ctzll(ends);
    starts &= starts - 1;
    ends &= ends - 1;
    const int len = last - i + 1;
    const FreeField& fd = fields[k];
    if (fd.kind == FreeField::kInt) {
      if (len > 9) return false;
      const uint64_t run = (uint64_t{1} << len) - 1;
      if (((dig >> i) & run) != run) return false;
      uint64_t d;
      std::memcpy(&d, c + i, 8);
      d ^= 0x3030303030303030u;
      uint32_t x = eight_digits(d, len > 8 ? 8 : len);
      if (len == 9) x = x * 10 + static_cast<uint32_t>(c[i + 8] - '0');
      *fd.num = static_cast<int32_t>(x);
    } else {
      put_text(fd, c + i, static_cast<size_t>(len));
    }
  }
  // A comma or a quote up to the last value: the full rules read the line.
  const uint64_t upto = last == 63 ? ~uint64_t{0} : (uint64_t{2} << last) - 1;
  return (marks64(c) & upto) == 0;
}

void FreeRecord::open_line(std::string_view line) {
  toks_ = FreeTokens(line);
  open_ = true;
  used_ = false;
}

FreeRecord::Start FreeRecord::start(const FreeField* fields, int n) {
  std::string_view line;
  // The end of the file inside a record counts as the end of the file.
  if (!f_.next(line)) return kEnd;
  if (read_plain_fields(line, fields, n)) return kWhole;
  open_line(line);
  return kParts;
}

FreeRecord::Start FreeRecord::start_counted(int32_t* head, int nhead, int32_t* out, int32_t cap) {
  std::string_view line;
  if (!f_.next(line)) return kEnd;
  if (read_plain_record(line, head, nhead, out, cap)) return kWhole;
  open_line(line);
  return kParts;
}

bool FreeRecord::take_one(const FreeField& fd) {
  std::string_view v;
  bool quoted = false, null = false;
  for (;;) {
    if (!open_) {
      std::string_view line;
      if (!f_.next(line)) return false;
      open_line(line);
    }
    if (toks_.next(v, quoted, null)) break;
    open_ = false;
  }
  if (toks_.open_quote()) f_.error("quoted value left open");
  if (!used_) {
    used_ = true;
    ++lines_;
  }
  if (fd.kind == FreeField::kText) {
    put_text(fd, v.data(), v.size());
    return true;
  }
  if (null) f_.error("empty value where a number belongs");
  if (quoted) f_.error("quoted value where a number belongs");
  if (!parse_int32(v, *fd.num)) {
    std::string msg(1, '\'');
    msg.append(v.substr(0, 40)).append("' is not a number (or does not fit 32 bits)");
    f_.error(msg);
  }
  return true;
}

bool FreeRecord::take(const FreeField* fields, int n) {
  for (int k = 0; k < n; ++k) {
    if (!take_one(fields[k])) return false;
  }
  return true;
}

bool FreeRecord::take_ints(int32_t* out, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    if (!take_one(FreeField::integer(out + k))) return false;
  }
  return true;
}

void FreeRecord::end() {
  // Values after the last one wanted are ignored; an open quote there is harmless.
  // But a record that had to go on to another line ends where its line ends: values
  // left over there mean that a line before it was cut short, and the records from
  // here on would start at the wrong value.
  std::string_view v;
  bool quoted = false, null = false;
  if (open_ && lines_ > 1 && toks_.next(v, quoted, null)) {
    f_.error("values left over after a record that runs over " + std::to_string(lines_) +
             " lines (is a line before it cut short?)");
  }
  open_ = used_ = false;
  lines_ = 0;
}

bool read_record(TextFile& f, const FreeField* fields, int n) {
  if (n <= 0) return true;
  FreeRecord rec(f);
  switch (rec.start(fields, n)) {
    case FreeRecord::kEnd:
      return false;
    case FreeRecord::kWhole:
      return true;
    case FreeRecord::kParts:
      break;
  }
  if (!rec.take(fields, n)) return false;
  rec.end();
  return true;
}

}  // namespace tav
