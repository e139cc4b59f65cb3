#include "framework/FieldText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace fw {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<int> ParseIntegerField(std::string_view text) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long long value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<float> ParseNumberField(std::string_view text) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Check the shape first: from_chars would also take "inf", "nan" and a bare "1e".
  // Meanwhile find the decimal exponent of the leading significant digit (the value lies in
  // [10^(e-1), 10^e)), which tells an overflow from an underflow.
  size_t i = 0;
  size_t digits = 0;
  long long leading = 0;  // position of the leading significant digit relative to the point
  bool significant = false;
  while (i < s.size() && IsDigit(s[i])) {
    if (significant) {
      ++leading;
    } else if (s[i] != '0') {
      significant = true;
      leading = 1;
    }
    ++i, ++digits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      if (!significant) {
        if (s[i] != '0')
          significant = true;
        else
          --leading;
      }
      ++i, ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool negativeExponent = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
    size_t expDigits = 0;
    while (j < s.size() && IsDigit(s[j])) {
      if (exponent < 1000000) exponent = exponent * 10 + (s[j] - '0');
      ++j, ++expDigits;
    }
    if (expDigits == 0) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
    i = j;
  }
  if (i != s.size()) return std::nullopt;

  // One rounding, straight to the nearest float.
  float value = 0.0f;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (end != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too large for a float: no number a field can hold. Too small: it reads as zero.
    if (leading + exponent > 0) return std::nullopt;
    value = 0.0f;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string FormatIntegerField(int value) {
  return std::to_string(value);
}

std::string FormatNumberField(float value) {
  char buf[64];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                                         std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

std::string FormatFixed(double value, int decimals) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[512];
  std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

}  // namespace fw
