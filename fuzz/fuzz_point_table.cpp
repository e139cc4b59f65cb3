// The point table reader: any text either reads as a table of finite points or is refused with
// a message; a table in any of the forms the reader tolerates reads exactly; what the export
// writes always reads back, and reading it back is stable.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "geometry/Types.h"
#include "model/PointTable.h"

namespace {

constexpr int kMaxTablePoints = 32768;

const std::vector<FPOINT>* Points(const std::variant<std::vector<FPOINT>, std::string>& r) {
  return std::get_if<std::vector<FPOINT>>(&r);
}

bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Written with six decimals: read back within half a unit of the sixth decimal.
bool NearSixDecimals(float written, float read) {
  return std::fabs(static_cast<double>(written) - read) <=
         5e-7 + 6e-8 * std::fabs(static_cast<double>(written));
}

void CheckExportReadsBack(const std::vector<FPOINT>& points) {
  const int n = static_cast<int>(points.size());
  const std::string written = FormatPointTable(points.data(), n);
  const auto first = ParsePointTable(written);
  const std::vector<FPOINT>* back = Points(first);
  FUZZ_CHECK(back, "an exported table of %d points is refused: %s", n,
             std::get<std::string>(first).c_str());
  FUZZ_CHECK(static_cast<int>(back->size()) == n, "%d points written, %zu read", n, back->size());
  for (int i = 0; i < n; ++i) {
    FUZZ_CHECK(
        NearSixDecimals(points[i].x, (*back)[i].x) && NearSixDecimals(points[i].y, (*back)[i].y),
        "point %d (%.9g, %.9g) reads back as (%.9g, %.9g)", i, static_cast<double>(points[i].x),
        static_cast<double>(points[i].y), static_cast<double>((*back)[i].x),
        static_cast<double>((*back)[i].y));
  }
  // Once through the six decimals, exporting and reading again changes no bit.
  const auto second = ParsePointTable(FormatPointTable(back->data(), n));
  const std::vector<FPOINT>* again = Points(second);
  FUZZ_CHECK(again && again->size() == back->size(), "the table read back does not read again");
  for (int i = 0; i < n; ++i) {
    FUZZ_CHECK(SameBits((*back)[i].x, (*again)[i].x) && SameBits((*back)[i].y, (*again)[i].y),
               "point %d changes on a second round trip", i);
  }
}

float AnyFiniteFloat(FuzzedDataProvider& in) {
  static const float kValues[] = {0.0f,   -0.0f,  0.5f,    1.0f,     -1.0f,    1e-7f,
                                  1e-45f, 1e-38f, 3.4e38f, -3.4e38f, 32767.0f, 0.1f,
                                  1e6f,   1e20f,  -2.5f,   8.0f,     16.0f,    1e-3f};
  if (in.ConsumeBool()) return in.PickValueInArray(kValues);
  const float f = in.ConsumeFloatingPoint<float>();
  return std::isfinite(f) ? f : 1.0f;
}

// One number in a form "%f" reads, and the float it must read as.
std::string NumberText(FuzzedDataProvider& in, float& expected) {
  const double v = AnyFiniteFloat(in);
  char buf[96];
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      std::snprintf(buf, sizeof buf, "%f", v);
      break;
    case 1:
      std::snprintf(buf, sizeof buf, "%e", v);
      break;
    case 2:
      std::snprintf(buf, sizeof buf, "%g", v);
      break;
    case 3:
      std::snprintf(buf, sizeof buf, "%+.12E", v);
      break;
    case 4: {
      // Digits as they come, with a point and an exponent somewhere.
      std::string digits;
      const int count = in.ConsumeIntegralInRange(1, 60);
      for (int k = 0; k < count; ++k) digits.push_back('0' + in.ConsumeIntegralInRange(0, 9));
      if (in.ConsumeBool()) digits.insert(in.ConsumeIntegralInRange<size_t>(0, digits.size()), ".");
      if (in.ConsumeBool()) digits += "e" + std::to_string(in.ConsumeIntegralInRange(-60, 60));
      if (in.ConsumeBool()) digits.insert(0, "-");
      std::snprintf(buf, sizeof buf, "%s", digits.c_str());
      break;
    }
    default:
      std::snprintf(buf, sizeof buf, "%.9g", v);
  }
  expected = std::strtof(buf, nullptr);
  if (!std::isfinite(expected)) {
    std::snprintf(buf, sizeof buf, "%.9g", 1.0);
    expected = 1.0f;
  }
  return buf;
}

std::string Blanks(FuzzedDataProvider& in) {
  static const char* kBlanks[] = {" ", "   ", "\t", " \t ", "\n", "\r\n", "\n\n  ", "\r\n\t"};
  return in.PickValueInArray(kBlanks);
}

// A table in the forms the reader tolerates, with the points it must read as.
std::string TolerableTable(FuzzedDataProvider& in, std::vector<FPOINT>& expected) {
  const char* eol = in.ConsumeBool() ? "\r\n" : "\n";
  const int count = in.ConsumeIntegralInRange(0, 40);
  std::string t = in.ConsumeBool() ? "NUMERO DE PUNTOS" : "cualquier cosa en la primera linea";
  t += eol;
  if (in.ConsumeBool()) t += Blanks(in);
  char buf[32];
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      std::snprintf(buf, sizeof buf, "0x%X", count);
      break;
    case 1:
      std::snprintf(buf, sizeof buf, "0%o", count);
      break;
    case 2:
      std::snprintf(buf, sizeof buf, "+%d puntos", count);
      break;
    default:
      std::snprintf(buf, sizeof buf, "%d", count);
  }
  t += buf;
  t += eol;
  t += in.ConsumeBool() ? "PUNTOS" : "x y";
  t += eol;
  for (int i = 0; i < count; ++i) {
    FPOINT p;
    const std::string x = NumberText(in, p.x);
    const std::string y = NumberText(in, p.y);
    expected.push_back(p);
    if (in.ConsumeBool()) t += Blanks(in);
    t += x;
    t += Blanks(in);
    t += y;
    if (in.ConsumeIntegralInRange(0, 3) == 0) t += "  palabras que sobran";
    t += eol;
  }
  if (in.ConsumeBool()) t += eol;
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    // Any text.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto result = ParsePointTable(text);
    if (const std::vector<FPOINT>* points = Points(result)) {
      FUZZ_CHECK(points->size() <= kMaxTablePoints, "%zu points read", points->size());
      for (const FPOINT& p : *points) {
        FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y), "a coordinate is not finite");
      }
      CheckExportReadsBack(*points);
    } else {
      const std::string& message = std::get<std::string>(result);
      FUZZ_CHECK(message.find("línea") != std::string::npos, "refusal without a line: %s",
                 message.c_str());
    }
    return 0;
  }
  FuzzedDataProvider in(data + 1, size - 1);
  std::vector<FPOINT> expected;
  const std::string table = TolerableTable(in, expected);
  const auto result = ParsePointTable(table);
  const std::vector<FPOINT>* points = Points(result);
  FUZZ_CHECK(points, "a tolerable table is refused: %s\n%s", std::get<std::string>(result).c_str(),
             table.c_str());
  FUZZ_CHECK(points->size() == expected.size(), "%zu points expected, %zu read", expected.size(),
             points->size());
  for (size_t i = 0; i < expected.size(); ++i) {
    FUZZ_CHECK(SameBits(expected[i].x, (*points)[i].x) && SameBits(expected[i].y, (*points)[i].y),
               "point %zu should read as (%.9g, %.9g), reads as (%.9g, %.9g)\n%s", i,
               static_cast<double>(expected[i].x), static_cast<double>(expected[i].y),
               static_cast<double>((*points)[i].x), static_cast<double>((*points)[i].y),
               table.c_str());
  }
  CheckExportReadsBack(*points);
  return 0;
}
