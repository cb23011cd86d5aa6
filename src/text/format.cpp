/*
 * Number fields are formatted into a local buffer and handed to pad_right_aligned, which pads on
 * the left to the width or writes asterisks when the text is wider.
 */
#include "text/format.h"

#include <charconv>
#include <cmath>

namespace tav {

namespace {

// A text exactly w long fills the field with no padding, while one character more gives all
// asterisks: for example "-12.5" in w=4 gives "****".
void pad_right_aligned(std::string& out, const char* first, const char* last, int w) {
  const int len = static_cast<int>(last - first);
  if (len > w) {
    out.append(static_cast<size_t>(w), '*');
    return;
  }
  out.append(static_cast<size_t>(w - len), ' ');
  out.append(first, last);
}

template <class Real>
void put_real_impl(std::string& out, Real value, int w, int d) {
  if (std::isnan(value)) {
    static constexpr char kNaN[] = "NaN";
    pad_right_aligned(out, kNaN, kNaN + 3, w);
    return;
  }
  if (std::isinf(value)) {
    const std::string_view t = value < 0 ? "-Inf" : "Inf";
    pad_right_aligned(out, t.data(), t.data() + t.size(), w);
    return;
  }
  char buf[400];
  // A result longer than buf makes to_chars fail, and the field is then written as w asterisks.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, d);
  if (res.ec != std::errc()) {
    out.append(static_cast<size_t>(w), '*');
    return;
  }
  pad_right_aligned(out, buf, res.ptr, w);
}

}  // namespace

void put_text(std::string& out, std::string_view text) { out.append(text); }

void put_int(std::string& out, int64_t value, int w) {
  char buf[24];
  // 24 characters hold any int64_t with its sign, so this conversion cannot run out of room.
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  pad_right_aligned(out, buf, res.ptr, w);
}

void put_real(std::string& out, double value, int w, int d) { put_real_impl(out, value, w, d); }

void put_realf(std::string& out, float value, int w, int d) { put_real_impl(out, value, w, d); }

}  // namespace tav
