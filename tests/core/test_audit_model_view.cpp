#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "app/framework/qt/HeadlessGui.h"
#include "app/framework/qt/QtDC.h"
#include "app/framework/testing/Fakes.h"
#include "model/PointTable.h"
#include "model/QuelvoDoc.h"
#include "tests/support/AddressSpace.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels a single move-to/line-to inks on a white image.
Pixels LinePixels(CPoint from, CPoint to) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    CQtDC dc(painter);
    const CPen red{RGB(255, 0, 0)};
    dc.SelectPen(&red);
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
  }
  Pixels inked;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) inked.insert({x, y});
  return inked;
}

// A line keeps its start pixel and leaves out its end pixel whichever way it runs: leftwards
// and upwards as well as rightwards and downwards.
TEST(QtLineEnds, StartKeptEndLeftOutInEveryDirection) {
  std::string error;
  ASSERT_TRUE(EnsureGuiApplication(error)) << error;
  struct Case {
    const char* name;
    CPoint from;
    CPoint to;
  };
  const Case cases[] = {
      {"right", {5, 20}, {30, 20}},
      {"left", {30, 20}, {5, 20}},
      {"down", {20, 5}, {20, 30}},
      {"up", {20, 30}, {20, 5}},
      {"down-right diagonal", {5, 5}, {25, 25}},
      {"up-left diagonal", {25, 25}, {5, 5}},
      {"up-right diagonal", {5, 25}, {25, 5}},
      {"down-left diagonal", {25, 5}, {5, 25}},
      {"shallow, leftwards and up", {33, 21}, {4, 9}},
      {"shallow, rightwards and down", {4, 9}, {33, 21}},
      {"steep, upwards and right", {10, 35}, {17, 2}},
      {"steep, downwards and left", {17, 2}, {10, 35}},
      {"one pixel leftwards", {8, 8}, {7, 8}},
      {"one pixel upwards", {8, 8}, {8, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels inked = LinePixels(c.from, c.to);
    EXPECT_TRUE(inked.count({c.from.x, c.from.y})) << "start pixel missing";
    EXPECT_FALSE(inked.count({c.to.x, c.to.y})) << "end pixel drawn";
    const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    EXPECT_EQ(static_cast<int>(inked.size()), steps);
    // Both directions ink the same line: only the left-out end differs.
    Pixels forward = inked;
    forward.insert({c.to.x, c.to.y});
    Pixels backward = LinePixels(c.to, c.from);
    backward.insert({c.from.x, c.from.y});
    EXPECT_EQ(forward, backward);
  }
}

#ifndef QUELVO_ASAN
// A file picked by mistake under "Todos los ficheros (*.*)" is read only as far as the table
// goes wrong, not held in memory whole first: a file of 64 GB of zero bytes (sparse, so it
// takes no room) is refused at its first line within 64 MB of room. Runs in a child process;
// exits 0 when all holds.
[[noreturn]] void ImportAHugeFile(const std::string& path) {
  CFakeServices services;
  CQuelvoDoc doc;
  doc.AddPoint(0.25f, 0.75f);
  if (!CapAddressSpace(64l << 20)) std::_Exit(3);
  const bool imported = doc.ImportPointsFrom(path);
  const auto& shown = services.messages.m_messages;
  const bool ok = !imported && shown.size() == 1 &&
                  shown[0].text.starts_with("Tabla de puntos no válida, línea 1: ") &&
                  shown[0].caption == "error" && doc.m_nPoints == 1 &&
                  doc.m_pPoints[0].x == 0.25f && doc.m_pPoints[0].y == 0.75f;
  std::_Exit(ok ? 0 : 1);
}
#endif

TEST(PointTableImportDeathTest, HugeFileIsRefusedAtItsFirstLine) {
#ifdef QUELVO_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
#else
  const std::filesystem::path huge =
      std::filesystem::temp_directory_path() / ("quelvo_audit_huge_" + std::to_string(getpid()));
  std::FILE* f = std::fopen(huge.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fclose(f);
  std::error_code ec;
  std::filesystem::resize_file(huge, 64ull << 30, ec);
  if (ec) {
    std::filesystem::remove(huge);
    GTEST_SKIP() << "no sparse file here: " << ec.message();
  }
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(ImportAHugeFile(huge.string()), ::testing::ExitedWithCode(0), "");
  std::filesystem::remove(huge);
#endif
}

// Line numbers in a refusal count past 32 bits: a table whose count follows 2^31 blank lines
// (fed through a pipe, so nothing holds them) is refused on the right line.
TEST(PointTableImportSlow, LineNumbersPastTwoToTheThirtyOne) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  constexpr long long kBlankLines = (1LL << 31) + 5;
  std::thread writer([&] {
    std::FILE* f = fdopen(ends[1], "wb");
    if (!f) return;
    std::fputs("NUMERO DE PUNTOS\n", f);
    const std::string block(1 << 20, '\n');
    long long left = kBlankLines;
    while (left > 0) {
      const size_t n = static_cast<size_t>(std::min<long long>(left, 1 << 20));
      if (std::fwrite(block.data(), 1, n, f) != n) break;
      left -= static_cast<long long>(n);
    }
    std::fputs("dos\n", f);
    std::fclose(f);
  });
  std::FILE* in = fdopen(ends[0], "rb");
  ASSERT_TRUE(in);
  const auto table = ReadPointTable(in);
  writer.join();
  EXPECT_FALSE(std::ferror(in));
  std::fclose(in);
  ASSERT_TRUE(std::holds_alternative<std::string>(table));
  EXPECT_EQ(std::get<std::string>(table), "Tabla de puntos no válida, línea " +
                                              std::to_string(kBlankLines + 2) +
                                              ": el número de puntos no es un número entero.");
}

}  // namespace
