#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

// What a dialog's integer field accepts: optional blanks (space, tab) around an optional sign
// and one or more decimal digits, with a value that fits 32 signed bits. Nothing else: no
// point ("5." and "5.0" are refused), no exponent, no blank between sign and digits.
std::optional<int> ParseIntegerField(std::string_view text);

// What a dialog's number field accepts: optional blanks around a decimal number with an
// optional sign, digits with an optional point (".5" and "5." included, "." alone not) and
// an optional exponent ("e" or "E", optional sign, digits). The point is always the
// separator; no hexadecimal, no "inf" or "nan". The value is rounded once to the nearest
// float; one that rounds past the largest float is refused, one below the smallest reads as 0.
std::optional<float> ParseNumberField(std::string_view text);

std::string FormatIntegerField(int value);
// Six significant digits in the general format: 1.0 shows as "1", 0.8f as "0.8".
std::string FormatNumberField(float value);

// printf's "%.Nf" with the point as decimal separator, whatever the process locale.
std::string FormatFixed(double value, int decimals);
}  // namespace fw
