// Faults found by the fuzz targets, each kept as the case that showed it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/framework/FieldText.h"

namespace {

struct NumberCase {
  const char* name;
  std::string text;
  std::optional<float> value;
};

// fuzz_field_text: a number beyond the range of a double was taken for zero when its exponent
// was negative ("1" and 400 zeros, "e-1"), and refused when it was below the range without an
// exponent ("0." and 400 zeros, "1"), though both "1e-400" and "1e400" were handled.
TEST(Regressions, NumberFieldBeyondDoubleRange) {
  const std::string zeros(400, '0');
  const NumberCase cases[] = {
      {"huge mantissa, negative exponent", "1" + zeros + "e-1", std::nullopt},
      {"huge mantissa, exponent brings it back", "1" + zeros + "e-390", 1e10f},
      {"tiny without exponent", "0." + zeros + "1", 0.0f},
      {"tiny fraction, exponent brings it back", "0." + zeros + "5e400", 0.5f},
      {"tiny fraction, exponent overshoots", "0." + zeros + "5e800", std::nullopt},
      {"tiny with exponent", "1e-400", 0.0f},
      {"huge with exponent", "1e400", std::nullopt},
      {"negative tiny", "-0." + zeros + "1", -0.0f},
      {"all zeros, huge exponent", "0.000e999999999999999999", 0.0f},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(fw::ParseNumberField(c.text), c.value) << c.name;
  }
}

}  // namespace
