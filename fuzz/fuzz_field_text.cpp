// Dialog field exchange: what counts as an integer and as a number, and that every value a
// dialog shows reads back.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "framework/Dialog.h"
#include "framework/FieldText.h"
#include "fuzz/FuzzCheck.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reference readings, by other means than the field exchange's own.
std::optional<int> ReferenceInteger(std::string_view text) {
  const std::string s(Trim(text));
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k) {
    if (!IsDigit(s[k])) return std::nullopt;
  }
  errno = 0;
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<float> ReferenceNumber(std::string_view text) {
  const std::string s(Trim(text));
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // Rounded once to the nearest float; beyond the largest float it is no number a field holds.
  const float v = std::strtof(s.c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Six significant digits: the shown text reads back within half a unit of its sixth digit.
bool CloseToShown(float shown, float read) {
  const double a = shown;
  const double b = read;
  // Half a unit of the sixth digit, plus the float rounding of the value read.
  return std::fabs(a - b) <= 5.1e-6 * std::fabs(a) + 1e-44;
}

void CheckShownNumber(float value) {
  if (!std::isfinite(value)) return;
  const std::string shown = fw::FormatNumberField(value);
  const std::optional<float> back = fw::ParseNumberField(shown);
  FUZZ_CHECK(back.has_value(), "%.9g shows as \"%s\", which the field refuses",
             static_cast<double>(value), shown.c_str());
  FUZZ_CHECK(CloseToShown(value, *back), "%.9g shows as \"%s\", read back as %.9g",
             static_cast<double>(value), shown.c_str(), static_cast<double>(*back));
  FUZZ_CHECK(fw::FormatNumberField(*back) == shown, "\"%s\" does not show the same again",
             shown.c_str());
}

void CheckShownInteger(int value) {
  const std::optional<int> back = fw::ParseIntegerField(fw::FormatIntegerField(value));
  FUZZ_CHECK(back && *back == value, "%d does not read back", value);
}

// The exchange a dialog runs on OK: one integer field with its range, one number field.
void CheckExchange(const std::string& text) {
  std::map<int, std::string> texts{{1, text}, {2, text}};
  {
    CDataExchange dx(texts, true);
    int value = 12345;
    DDX_Text(&dx, 1, value);
    if (!dx.Failed()) DDV_MinMaxInt(&dx, value, 1, 10000);
    const std::optional<int> ref = ReferenceInteger(text);
    if (!ref) {
      FUZZ_CHECK(dx.Failed() && dx.m_strFailure == kMsgNotInteger && dx.m_idFailedControl == 1,
                 "integer field took \"%s\"", text.c_str());
    } else if (*ref < 1 || *ref > 10000) {
      FUZZ_CHECK(dx.Failed() && dx.m_strFailure == MsgIntegerRange(1, 10000), "range check took %d",
                 *ref);
    } else {
      FUZZ_CHECK(!dx.Failed() && value == *ref, "integer field refused or changed %d", *ref);
    }
  }
  {
    CDataExchange dx(texts, true);
    float value = 12345.0f;
    DDX_Text(&dx, 2, value);
    const std::optional<float> ref = ReferenceNumber(text);
    FUZZ_CHECK(dx.Failed() == !ref.has_value(), "number field and reference disagree on \"%s\"",
               text.c_str());
    if (dx.Failed()) FUZZ_CHECK(dx.m_strFailure == kMsgNotNumber, "wrong refusal text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::optional<int> integer = fw::ParseIntegerField(text);
  const std::optional<int> refInteger = ReferenceInteger(text);
  FUZZ_CHECK(integer == refInteger, "\"%s\": integer field %s, reference %s", text.c_str(),
             integer ? std::to_string(*integer).c_str() : "refuses",
             refInteger ? std::to_string(*refInteger).c_str() : "refuses");
  if (integer) CheckShownInteger(*integer);

  const std::optional<float> number = fw::ParseNumberField(text);
  const std::optional<float> refNumber = ReferenceNumber(text);
  FUZZ_CHECK(number.has_value() == refNumber.has_value(), "\"%s\": number field %s, reference %s",
             text.c_str(), number ? "accepts" : "refuses", refNumber ? "accepts" : "refuses");
  if (number) {
    FUZZ_CHECK(std::isfinite(*number), "\"%s\" read as a value that is not finite", text.c_str());
    FUZZ_CHECK(std::memcmp(&*number, &*refNumber, sizeof(float)) == 0,
               "\"%s\": number field %.9g, reference %.9g", text.c_str(),
               static_cast<double>(*number), static_cast<double>(*refNumber));
    CheckShownNumber(*number);
  }

  // The raw bytes as values a dialog may be preset with.
  if (size >= 4) {
    int i;
    float f;
    std::memcpy(&i, data, 4);
    std::memcpy(&f, data, 4);
    CheckShownInteger(i);
    CheckShownNumber(f);
  }
  if (size <= 64) CheckExchange(text);
  return 0;
}
