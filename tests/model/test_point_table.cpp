/*
 * Checks the text table of points at three levels: in memory through FormatPointTable and
 * ParsePointTable, on disk through the document's export and import commands, and from outside
 * through RunCli and ReadPointTable. A table is a free line, a count, another free line and then x
 * y pairs; the written form uses CRLF and six decimals, while the reader accepts much more. The
 * fixture feeds a path to the fake file dialog, runs the command and takes a new message box as
 * failure. Checks that change the user or cap the address space run in a child process and report
 * through its exit status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Json.h"
#include "cli/Runner.h"
#include "framework/testing/Fakes.h"
#include "model/PointTable.h"
#include "model/QuelvoDoc.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;

// A refused table arrives as the string alternative of the result. ADD_FAILURE records it without
// returning, since the ASSERT macros can't be used in a function that returns a value; the caller
// then goes on with an empty set.
std::vector<FPOINT> Parsed(std::string_view text) {
  auto result = ParsePointTable(text);
  if (auto* error = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << "refused: " << *error;
    return {};
  }
  return std::get<std::vector<FPOINT>>(result);
}

// Mirror of Parsed: here the points are the failure and the empty string returned then fails the
// caller's comparison as well.
std::string Refusal(std::string_view text) {
  auto result = ParsePointTable(text);
  if (auto* error = std::get_if<std::string>(&result)) return *error;
  ADD_FAILURE() << "accepted";
  return {};
}

void ExpectPoints(const std::vector<FPOINT>& got, const std::vector<FPOINT>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, want[i].x) << "point " << i;
    EXPECT_EQ(got[i].y, want[i].y) << "point " << i;
  }
}

// Binary mode keeps CR LF as two bytes. A file that can't be opened gives an empty string, not an
// error.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes as the function returns, so the bytes are in
// the file before the next import opens it.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Point i is (start + i, start + i + 0.5): a count of 2 gives (0, 0.5) and (1, 1.5). These are the
// points TableOf writes out as text, and halves this small are exact in a float.
std::vector<FPOINT> Sequence(int count, float start = 0.0f) {
  std::vector<FPOINT> points;
  for (int i = 0; i < count; ++i) points.push_back({start + i, start + i + 0.5f});
  return points;
}

// The count is passed as text, apart from the number of point lines, so that a case can write it
// in another base or announce fewer points than follow.
std::string TableOf(int count, const std::string& countText) {
  std::string text = "NUMERO DE PUNTOS\n" + countText + "\nPUNTOS\n";
  for (int i = 0; i < count; ++i) text += std::to_string(i) + " " + std::to_string(i) + ".5\n";
  return text;
}

TEST(PointTableFormat, WrittenFormByteForByte) {
  const FPOINT two[] = {{0.5f, 0.25f}, {1.0f, 0.0f}};
  EXPECT_EQ(FormatPointTable(two, 2),
            "NUMERO DE PUNTOS\r\n2\r\nPUNTOS\r\n0.500000   0.250000\r\n1.000000   0.000000\r\n");
  EXPECT_EQ(FormatPointTable(nullptr, 0), "NUMERO DE PUNTOS\r\n0\r\nPUNTOS\r\n");
  // Six decimals round 2/3 up to 0.666667 and turn 1e-7 into 0.000000, while -0.0000004 keeps its
  // minus sign as -0.000000. Large values are written in full, without an exponent.
  const FPOINT odd[] = {{-1.5f, 0.1f}, {1234567.0f, -0.0000004f}, {2.0f / 3.0f, 1e-7f}};
  EXPECT_EQ(FormatPointTable(odd, 3),
            "NUMERO DE PUNTOS\r\n3\r\nPUNTOS\r\n"
            "-1.500000   0.100000\r\n"
            "1234567.000000   -0.000000\r\n"
            "0.666667   0.000000\r\n");
}

TEST(PointTableParse, WhatTheReaderTolerates) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<FPOINT> points;
  };
  const std::string long254(254, 'A');
  const std::vector<Case> cases = {
      {"written form",
       "NUMERO DE PUNTOS\r\n2\r\nPUNTOS\r\n0.500000   0.250000\r\n1.000000   0.000000\r\n",
       {{0.5f, 0.25f}, {1.0f, 0.0f}}},
      {"bare LF", "NUMERO DE PUNTOS\n2\nPUNTOS\n0.5 0.25\n1 0\n", {{0.5f, 0.25f}, {1.0f, 0.0f}}},
      {"no final line end", "N\n1\nP\n3 4", {{3, 4}}},
      {"octal count", TableOf(8, "010"), Sequence(8)},
      {"hex count", TableOf(16, "0x10"), Sequence(16)},
      {"hex count, capital X", TableOf(16, "0X10"), Sequence(16)},
      {"signed count", TableOf(2, "+2"), Sequence(2)},
      {"zero count", "NUMERO DE PUNTOS\r\n0\r\nPUNTOS\r\n", {}},
      {"count of -0", "N\n-0\nP\n", {}},
      {"more lines than the count", TableOf(2, "1") + "garbage\n", Sequence(1)},
      {"words after the count and the numbers",
       "NUMERO DE PUNTOS\n2 puntos en total\nPUNTOS\n1 2 primer punto\n3\t4;otro\n",
       {{1, 2}, {3, 4}}},
      {"any text on lines 1 and 3", "cualquier cosa 99\n1\n12 34\n5 6\n", {{5, 6}}},
      {"empty lines 1 and 3", "\n1\n\n5 6\n", {{5, 6}}},
      {"x and y on separate lines", "N\n2\nP\n1\n2\n\n3\n   4\n", {{1, 2}, {3, 4}}},
      {"exponents",
       "N\n3\nP\n1e-3 2.5E+2\n-1.5e1 +2E0\n5. .5\n",
       {{0.001f, 250.0f}, {-15.0f, 2.0f}, {5.0f, 0.5f}}},
      {"tabs and blank lines",
       "N\n\n\n\t 2\nP\n\n\t1.25\t-2\n\n\n  \t3 4\n",
       {{1.25f, -2.0f}, {3, 4}}},
      {"many decimals",
       "N\n1\nP\n0.1234567890123 -7.000000000001\n",
       {{0.1234567890123f, -7.000000000001f}}},
      {"tiny values read as zero or subnormal", "N\n1\nP\n1e-50 -1e-45\n", {{0.0f, -1e-45f}}},
      {"largest float",
       "N\n1\nP\n340282346638528859811704183484516925440.000000 -3.4028234e38\n",
       {{3.4028234e38f, -3.4028234e38f}}},
      // A line is read 254 characters at a time: the rest of a longer first line is where the
      // count is looked for.
      {"first line of 254 characters", long254 + "\n1\nP\n1 2\n", {{1, 2}}},
      {"longer first line", long254 + "2\nPUNTOS\n1 2\n3 4\n", {{1, 2}, {3, 4}}},
      {"long words after a point",
       "N\n2\nP\n1 2 " + std::string(240, 'w') + "\n3 4\n",
       {{1, 2}, {3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoints(Parsed(c.text), c.points);
  }
}

TEST(PointTableParse, RefusedTablesSayWhatAndWhere) {
  struct Case {
    std::string text;
    const char* message;
  };
  const std::string prefix = "Tabla de puntos no válida, línea ";
  const std::vector<Case> cases = {
      {"", "1: falta el número de puntos."},
      {"NUMERO DE PUNTOS\r\n", "2: falta el número de puntos."},
      {"NUMERO DE PUNTOS\r\n\r\n\r\n", "4: falta el número de puntos."},
      {"NUMERO DE PUNTOS\r\ndos\r\nPUNTOS\r\n", "2: el número de puntos no es un número entero."},
      {"N\n- 2\nP\n1 2\n3 4\n", "2: el número de puntos no es un número entero."},
      {"N\n-2\nP\n1 2\n3 4\n", "2: el número de puntos es negativo."},
      {"N\n32769\nP\n", "2: el número de puntos supera el máximo de 32768."},
      {"N\n0x8001\nP\n", "2: el número de puntos supera el máximo de 32768."},
      {"N\n99999999999999999999999999\nP\n", "2: el número de puntos supera el máximo de 32768."},
      {"N\n32768\nP\n", "4: el fichero termina tras 0 de los 32768 puntos anunciados."},
      {"N\n3\nP\n1 2\n3 4\n", "6: el fichero termina tras 2 de los 3 puntos anunciados."},
      {"N\n2\nP\n1 2\n3", "5: el fichero termina tras 1 de los 2 puntos anunciados."},
      {"N\n2\nP\n1 2\n3 x\n", "5: la coordenada y del punto 1 no es un número."},
      {"N\n1\nP\n\n\nuno 2\n", "6: la coordenada x del punto 0 no es un número."},
      {"N\n1\nP\n1,5 2\n", "4: la coordenada y del punto 0 no es un número."},
      {"N\n1\nP\ninf 2\n", "4: la coordenada x del punto 0 no es un número."},
      {"N\n1\nP\n1 nan\n", "4: la coordenada y del punto 0 no es un número."},
      {"N\n1\nP\n1e39 2\n", "4: la coordenada x del punto 0 no es un número finito."},
      {"N\n1\nP\n1 -3.5e38\n", "4: la coordenada y del punto 0 no es un número finito."},
      {"N\n1\nP\n1 1" + std::string(400, '0') + "\n",
       "4: la coordenada y del punto 0 no es un número finito."},
      // A header over two lines: line 3 of the table is then the second header word.
      {"NUMERO DE\nPUNTOS\n1\nPUNTOS\n1 2\n", "2: el número de puntos no es un número entero."},
      // Words of more than 254 characters after a point: their rest is read as the next number.
      {"N\n2\nP\n1 2 " + std::string(300, 'w') + "\n3 4\n",
       "4: la coordenada x del punto 1 no es un número."},
  };
  for (const Case& c : cases) {
    // Shortened because some tables hold runs of 300 or 400 characters.
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(Refusal(c.text), prefix + c.message);
  }
}

// Gives each test its own folder and a document wired to fake services. Export and Import run the
// same commands the user does, dialog included, and report whether a message appeared.
class PointTableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path keeps tests apart, which matters to those that count the entries
    // of the folder.
    m_dir = fs::temp_directory_path() /
            ("quelvo_table_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path File(const std::string& name) const { return m_dir / name; }

  void Set(const std::vector<FPOINT>& points) {
    doc.OnClearPoints();
    for (const FPOINT& p : points) doc.AddPoint(p.x, p.y);
  }
  // Success means that no message was added. The list also holds messages from earlier steps, so
  // its size is compared before and after. A cancelled dialog shows no message either and would
  // look like success.
  bool Export(const fs::path& path) {
    fake.files.m_path = path.string();
    const size_t before = fake.messages.m_messages.size();
    doc.OnExportPoints();
    return fake.messages.m_messages.size() == before;
  }
  bool Import(const fs::path& path) {
    fake.files.m_path = path.string();
    const size_t before = fake.messages.m_messages.size();
    doc.OnImportPoints();
    return fake.messages.m_messages.size() == before;
  }
  // Yields an empty string when nothing has been shown, so it can be streamed into a failure text
  // at any time.
  std::string LastMessage() const {
    return fake.messages.m_messages.empty() ? "" : fake.messages.m_messages.back().text;
  }

  // Declared before the document, so it is built first and destroyed last and is there for as long
  // as the document can use it.
  CFakeServices fake;
  CQuelvoDoc doc;
  fs::path m_dir;
};

TEST_F(PointTableFileTest, ExportWritesTheTableAndChangesNothing) {
  Set({{0.5f, 0.25f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
  doc.OnSolveMst();
  const std::string before = DocumentJson(doc);
  // The update count is compared as well as the JSON, since a needless notification would leave
  // the data the same.
  const long updates = doc.UpdateCount();
  ASSERT_TRUE(Export(File("tabla.txt")));
  EXPECT_EQ(Bytes(File("tabla.txt")),
            "NUMERO DE PUNTOS\r\n3\r\nPUNTOS\r\n0.500000   0.250000\r\n1.000000   0.000000\r\n"
            "0.000000   1.000000\r\n");
  EXPECT_EQ(DocumentJson(doc), before);
  EXPECT_EQ(doc.UpdateCount(), updates);

  ASSERT_EQ(fake.files.m_requests.size(), 1u);
  // The export has to ask for a save dialog that warns before overwriting; the import further down
  // asks for an open one with the same extension.
  const FileDialogRequest& request = fake.files.m_requests[0];
  EXPECT_FALSE(request.open);
  EXPECT_TRUE(request.promptOverwrite);
  EXPECT_EQ(request.defaultExtension, "txt");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].description, "Ficheros txt (*.txt)");
  EXPECT_EQ(request.filters[0].pattern, "*.txt");
  EXPECT_EQ(request.filters[1].description, "Todos los ficheros (*.*)");
  EXPECT_EQ(request.filters[1].pattern, "*.*");

  // Over an existing, longer file: it is emptied first.
  Set({{2.0f, 3.0f}});
  ASSERT_TRUE(Export(File("tabla.txt")));
  EXPECT_EQ(Bytes(File("tabla.txt")), "NUMERO DE PUNTOS\r\n1\r\nPUNTOS\r\n2.000000   3.000000\r\n");
}

TEST_F(PointTableFileTest, EmptySetRoundTrip) {
  ASSERT_TRUE(Export(File("vacia.txt")));
  EXPECT_EQ(Bytes(File("vacia.txt")), "NUMERO DE PUNTOS\r\n0\r\nPUNTOS\r\n");
  Set({{0.5f, 0.5f}});
  ASSERT_TRUE(Import(File("vacia.txt")));
  EXPECT_EQ(doc.m_nPoints, 0);
  // An empty set means no block at all, not a block of length zero.
  EXPECT_FALSE(doc.m_pPoints);
  EXPECT_EQ(doc.m_fWidth, 0.0f);
  EXPECT_EQ(doc.m_fHeight, 0.0f);
  EXPECT_EQ(fake.files.m_requests.back().open, true);
  EXPECT_EQ(fake.files.m_requests.back().defaultExtension, "txt");
}

TEST_F(PointTableFileTest, ImportReplacesTheSetAndSizesTheField) {
  Set({{0.1f, 0.1f}, {0.9f, 0.2f}, {0.5f, 0.8f}});
  doc.OnSolveMst();
  doc.m_pContour = std::unique_ptr<std::int16_t[]>(new std::int16_t[4]{0, 1, 2, 0});
  doc.m_nContour = 3;
  // A setting rather than a result: the import has to drop the tree and the contour but leave this
  // value alone.
  doc.m_nMaxIterations = 9;
  WriteBytes(File("t.txt"), "N\n3\nP\n-5 -1\n2.5 0.25\n1 -7\n");
  const long updates = doc.UpdateCount();
  ASSERT_TRUE(Import(File("t.txt"))) << LastMessage();
  // One notification for the whole import, not one for each point.
  EXPECT_EQ(doc.UpdateCount(), updates + 1);
  ASSERT_EQ(doc.m_nPoints, 3);
  ExpectPoints({doc.m_pPoints.get(), doc.m_pPoints.get() + 3}, {{-5, -1}, {2.5f, 0.25f}, {1, -7}});
  // The field takes the largest x and the largest y, which may come from different points; here
  // both come from (2.5, 0.25). The minimum plays no part, so -5 and -7 do not widen it.
  EXPECT_EQ(doc.m_fWidth, 2.5f);
  EXPECT_EQ(doc.m_fHeight, 0.25f);
  EXPECT_FALSE(doc.m_pMstAdj);
  EXPECT_EQ(doc.m_fMstLength, 0.0f);
  EXPECT_FALSE(doc.m_pContour);
  EXPECT_EQ(doc.m_nMaxIterations, 9);

  // Coordinates all 0 or negative leave the field at 0 by 0.
  WriteBytes(File("neg.txt"), "N\n2\nP\n-1 -2\n0 -0.5\n");
  ASSERT_TRUE(Import(File("neg.txt")));
  EXPECT_EQ(doc.m_fWidth, 0.0f);
  EXPECT_EQ(doc.m_fHeight, 0.0f);
}

TEST_F(PointTableFileTest, RoundTripsReadBackWhatWasWritten) {
  fw::SetFixedSeed(99u);
  // The answers have to be queued before the command runs, because it takes them from the fake
  // dialog.
  fake.dialogs.Push({IDOK, {{1000, "200"}, {1001, "2"}, {1002, "0.5"}}});
  doc.OnGeneratePoints();
  ASSERT_EQ(doc.m_nPoints, 200);
  // A copy, because the import replaces the document's block.
  const std::vector<FPOINT> generated(doc.m_pPoints.get(), doc.m_pPoints.get() + 200);
  ASSERT_TRUE(Export(File("a.txt")));
  ASSERT_TRUE(Import(File("a.txt")));
  ASSERT_EQ(doc.m_nPoints, 200);
  float maxX = 0.0f;
  float maxY = 0.0f;
  for (int i = 0; i < 200; ++i) {
    // Rounding to six decimals moves a coordinate by at most 5e-7, and below 2 the conversion back
    // to float adds about 6e-8, so 1e-6 is enough.
    EXPECT_NEAR(doc.m_pPoints[i].x, generated[i].x, 1e-6);
    EXPECT_NEAR(doc.m_pPoints[i].y, generated[i].y, 1e-6);
    maxX = std::max(maxX, doc.m_pPoints[i].x);
    maxY = std::max(maxY, doc.m_pPoints[i].y);
  }
  // The field becomes the largest coordinates, not the size the set was generated with.
  EXPECT_EQ(doc.m_fWidth, maxX);
  EXPECT_EQ(doc.m_fHeight, maxY);
  EXPECT_LT(doc.m_fWidth, 2.0f);
  // Once rounded to the file's decimals the set is stable: a second pass writes the same bytes.
  ASSERT_TRUE(Export(File("b.txt")));
  ASSERT_TRUE(Import(File("b.txt")));
  ASSERT_TRUE(Export(File("c.txt")));
  EXPECT_EQ(Bytes(File("b.txt")), Bytes(File("c.txt")));

  // Whatever finite coordinates a set holds, its table reads back.
  const float big = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  // The largest float is written with all its digits and comes back exact. The smallest subnormal
  // and -1e-7 are lost to the six decimals and come back as zeros. 123456789 is already 123456792
  // once stored, since floats of that size are 8 apart. The float nearest to -2.5e-6 is slightly
  // smaller in magnitude than that, so it is written as -0.000002.
  Set({{big, -big}, {-0.0f, tiny}, {-1e-7f, 123456789.0f}, {0.1f, -2.5e-6f}});
  ASSERT_TRUE(Export(File("d.txt")));
  ASSERT_TRUE(Import(File("d.txt"))) << LastMessage();
  ExpectPoints({doc.m_pPoints.get(), doc.m_pPoints.get() + 4},
               {{big, -big}, {-0.0f, 0.0f}, {-0.0f, 123456792.0f}, {0.1f, -2.0e-6f}});
}

TEST_F(PointTableFileTest, RefusedTableLeavesTheDocumentAsItWas) {
  Set({{0.1f, 0.1f}, {0.9f, 0.2f}, {0.5f, 0.8f}});
  doc.OnSolveMst();
  doc.m_pContour = std::unique_ptr<std::int16_t[]>(new std::int16_t[4]{0, 1, 2, 0});
  doc.m_nContour = 3;
  // No import of these points would give this width, as their largest x is 0.9, so a field that
  // was recomputed would show up in the JSON.
  doc.m_fWidth = 2.0f;
  const std::string before = DocumentJson(doc);
  // The address is kept because a block replaced by an equal copy would pass the JSON comparison.
  const FPOINT* block = doc.m_pPoints.get();
  const long updates = doc.UpdateCount();
  // The tables fail at successive stages: no count, a bad count, too few points and a bad
  // coordinate. The last three go wrong only after good points have been read, which shows that
  // points are not put into the document as they are read.
  const std::vector<std::string> tables = {
      "",
      "NUMERO DE PUNTOS\r\n",
      "N\nmuchos\nP\n1 2\n",
      "N\n-1\nP\n1 2\n",
      "N\n40000\nP\n1 2\n",
      "N\n2147483647\nP\n1 2\n",
      "N\n3\nP\n1 2\n3 4\n",
      "N\n2\nP\n1 2\n3 abc\n",
      "N\n2\nP\n1 2\n3 1e40\n",
  };
  for (const std::string& table : tables) {
    SCOPED_TRACE(table);
    WriteBytes(File("mala.txt"), table);
    EXPECT_FALSE(Import(File("mala.txt")));
    EXPECT_EQ(fake.messages.m_messages.back().caption, "error");
    // The message from the file has to match the one from parsing the same text in memory, so both
    // ways of reading agree on wording and line number.
    EXPECT_EQ(fake.messages.m_messages.back().text, std::get<std::string>(ParsePointTable(table)));
    EXPECT_EQ(DocumentJson(doc), before);
    EXPECT_EQ(doc.m_pPoints.get(), block);
    EXPECT_TRUE(doc.m_pContour);
    EXPECT_EQ(doc.UpdateCount(), updates);
  }
  EXPECT_EQ(fake.messages.m_messages.size(), tables.size());
}

TEST_F(PointTableFileTest, OpenFailuresAndCancel) {
  Set({{0.1f, 0.1f}, {0.9f, 0.2f}});
  const std::string before = DocumentJson(doc);

  EXPECT_FALSE(Import(File("no-existe.txt")));
  EXPECT_EQ(LastMessage(), "No se pudo abrir el fichero para importar");
  EXPECT_FALSE(Import(m_dir));  // a folder opens but does not read
  EXPECT_EQ(LastMessage(), "No se pudo abrir el fichero para importar");
  EXPECT_FALSE(Export(File("no-existe") / "t.txt"));
  EXPECT_EQ(LastMessage(), "No se pudo abrir el fichero para exportar");
  for (const auto& m : fake.messages.m_messages) EXPECT_EQ(m.caption, "error");
  // This device opens normally but fails writes as a full disk would, so the write message is
  // expected here instead of the open message. Not every platform has it.
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(Export("/dev/full"));
    EXPECT_EQ(LastMessage(), "No se pudo escribir el fichero exportado");
  }

  const size_t shown = fake.messages.m_messages.size();
  // A dialog without a path stands for the user cancelling: both commands return without a message
  // and without touching the document.
  fake.files.m_path.reset();
  doc.OnImportPoints();
  doc.OnExportPoints();
  EXPECT_EQ(fake.messages.m_messages.size(), shown);
  EXPECT_EQ(DocumentJson(doc), before);
}

// A write that fails half-way (a full disk) leaves the file that was there whole, and no
// other file beside it.
TEST_F(PointTableFileTest, FailedExportLeavesTheOldFileWhole) {
  const std::string old = "NUMERO DE PUNTOS\r\n1\r\nPUNTOS\r\n2.000000   3.000000\r\n";
  WriteBytes(File("t.txt"), old);
  // A point takes at least 21 bytes, as in "0.000000   0.500000" plus CR LF, so 2000 points need
  // more than 42,000 bytes and the write breaks off at the 4096 byte cap.
  Set(Sequence(2000));
  {
    const CFileSizeLimit limit(4096);
    EXPECT_FALSE(Export(File("t.txt")));
  }
  EXPECT_EQ(LastMessage(), "No se pudo escribir el fichero exportado");
  EXPECT_EQ(Bytes(File("t.txt")), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

  // A whole write still replaces the file named, through a link to it, with its permissions.
  fs::create_symlink(File("t.txt"), File("link.txt"));
  // Mode 0600 differs from what a new file commonly gets, so finding it afterwards shows that it
  // was carried over.
  fs::permissions(File("t.txt"), fs::perms::owner_read | fs::perms::owner_write);
  Set({{1.0f, 0.5f}});
  ASSERT_TRUE(Export(File("link.txt")));
  // The link has to survive as a link while its target gets the new text; replacing the path given
  // would have turned link.txt into a plain file and left t.txt old.
  EXPECT_TRUE(fs::is_symlink(File("link.txt")));
  EXPECT_EQ(Bytes(File("t.txt")), "NUMERO DE PUNTOS\r\n1\r\nPUNTOS\r\n1.000000   0.500000\r\n");
  EXPECT_EQ(fs::status(File("t.txt")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

// Runs `check` in a child process as a user the file permissions bind (the test may run as
// root, whom they do not); the child's exit status is what `check` returns.
int AsOrdinaryUser(const std::function<int()>& check) {
  // Empties the stdio buffers before the fork, so that the child does not inherit output still
  // waiting to be written.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A child that hangs is ended by SIGALRM after 60 seconds; otherwise waitpid below would block
    // the test run.
    alarm(60);
    constexpr uid_t kNobody = 65534;
    // The group has to change first, because once the user id is no longer root setgid is not
    // permitted. Code 90 keeps this failure apart from the small numbers the checks return. A user
    // who isn't root already is bound by the permissions and stays as is.
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) std::_Exit(90);
    // _Exit leaves without running destructors or exit handlers, so the child neither goes on with
    // the remaining tests nor reaches TearDown, which would delete the folder under the parent.
    std::_Exit(check());
  }
  int raw = 0;
  if (pid < 0 || waitpid(pid, &raw, 0) != pid) return -1;
  // A normal exit gives the check's code, zero or above; a child killed by a signal gives the
  // negated signal number.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
}

// When the folder takes no new file, the file in it is not written in its place, where a
// failing write would leave a fragment of the new table instead of the old one: the export is
// refused with the write message and the old table stays whole.
TEST_F(PointTableFileTest, FolderThatTakesNoNewFileKeepsTheOldTableWhole) {
  const std::string old =
      "NUMERO DE PUNTOS\r\n2\r\nPUNTOS\r\n0.000000   0.000000\r\n"
      "1.000000   1.000000\r\n";
  const fs::path folder = File("cerrada");
  fs::create_directory(folder);
  const fs::path table = folder / "t.txt";
  WriteBytes(table, old);
  // Everyone may write the table itself, so an ordinary user could overwrite it in place; what
  // blocks the export is the folder, where only the owner may create files.
  fs::permissions(table, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read |
                             fs::perms::others_write);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const int status = AsOrdinaryUser([&] {
    // The child builds its own services and document, since messages recorded in its copy of the
    // fixture would not reach the parent. Its findings travel back as the return code.
    CFakeServices services;
    CQuelvoDoc big;
    for (const FPOINT& p : Sequence(30000)) big.AddPoint(p.x, p.y);
    // If the tests do not run as root, the child owns the folder and can create files there. The
    // cap then makes the export fail instead, with the same message, as 30000 points need far more
    // than 4096 bytes.
    const CFileSizeLimit limit(4096);
    if (big.ExportPointsTo(table.string())) return 1;
    if (services.messages.m_messages.size() != 1) return 2;
    if (services.messages.m_messages[0].text != "No se pudo escribir el fichero exportado")
      return 3;
    return 0;
  });
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(status, 0);
  // Compared inside EXPECT_TRUE so that a failure prints the size and not the whole table.
  EXPECT_TRUE(Bytes(table) == old) << Bytes(table).size() << " bytes there";
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A file that may be written but not read (mode 0200) is replaced like any other, and keeps
// its mode.
TEST_F(PointTableFileTest, WriteOnlyFileIsReplacedAndKeepsItsMode) {
  const fs::path folder = File("abierta");
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::all);
  const fs::path table = folder / "t.txt";
  const int status = AsOrdinaryUser([&] {
    // Written inside the child so that the file belongs to the user who exports over it. The
    // folder is open to everyone for the same reason.
    WriteBytes(table, "antes");
    fs::permissions(table, fs::perms::owner_write);
    CFakeServices services;
    CQuelvoDoc one;
    one.AddPoint(2.0f, 3.0f);
    if (!one.ExportPointsTo(table.string())) return 1;
    if (fs::status(table).permissions() != fs::perms::owner_write) return 2;
    // Read permission is added only after the mode has been checked, because the bytes could not
    // be read without it.
    fs::permissions(table, fs::perms::owner_read | fs::perms::owner_write);
    if (Bytes(table) != "NUMERO DE PUNTOS\r\n1\r\nPUNTOS\r\n2.000000   3.000000\r\n") return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// Only regular files are read, and a named pipe is never written, even with a reader at its
// other end: the table goes into no pipe and the import reads no device.
TEST_F(PointTableFileTest, NamedPipesAndDevicesAreRefused) {
  Set({{0.1f, 0.1f}, {0.9f, 0.2f}});
  const std::string before = DocumentJson(doc);
  const fs::path fifo = File("tubo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets this open return at once without a writer. With a reader present, opening the
  // pipe for writing would succeed, so the refusal can't come from a missing reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(Export(fifo));
  EXPECT_EQ(LastMessage(), "No se pudo abrir el fichero para exportar");
  char byte = 0;
  // Zero means end of file and -1 an empty pipe; either way no byte was written.
  EXPECT_LE(read(reader, &byte, 1), 0);
  close(reader);
  if (fs::exists("/dev/zero")) {
    EXPECT_FALSE(Import("/dev/zero"));
    EXPECT_EQ(LastMessage(), "No se pudo abrir el fichero para importar");
  }
  EXPECT_EQ(DocumentJson(doc), before);
}

TEST_F(PointTableFileTest, ExportRefusesACoordinateThatIsNotFinite) {
  Set({{0.5f, 0.5f}, {1.0f, 0.0f}});
  WriteBytes(File("t.txt"), "antes");
  // The infinity is put in by moving a point that was already there. The old file keeps its
  // "antes", so the coordinates have to be checked before the file is replaced.
  doc.MovePoint(1, std::numeric_limits<float>::infinity(), 0.0f);
  EXPECT_FALSE(Export(File("t.txt")));
  EXPECT_EQ(LastMessage(),
            "No se puede exportar: el punto 1 tiene una coordenada que no es un número finito.");
  EXPECT_EQ(Bytes(File("t.txt")), "antes");
}

TEST_F(PointTableFileTest, CommandLineSteps) {
  const std::string table = File("cli.txt").string();
  std::ostringstream out;
  std::ostringstream err;
  // The steps run in order on one document: the table is written, the points are cleared, and the
  // JSON then shows what the import brought back.
  EXPECT_EQ(RunCli({"--seed", "5", "generate", "4", "2", "1", "export", table, "clear", "import",
                    table, "json"},
                   out, err),
            0)
      << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("\"points\":[["), std::string::npos);
  // 29 bytes are the three heading lines: 18 for the title, 3 for the count and 8 for PUNTOS, line
  // ends included. The coordinates are left out of the comparison.
  EXPECT_EQ(Bytes(table).substr(0, 29), "NUMERO DE PUNTOS\r\n4\r\nPUNTOS\r\n");

  WriteBytes(table, "N\n2\nP\n1 2\n");
  out.str("");
  err.str("");
  // The table announces two points and holds one. The run ends with 1, yet the json step after the
  // failed import is still carried out and shows the added point untouched.
  EXPECT_EQ(RunCli({"add", "0.5", "0.5", "import", table, "json"}, out, err), 1);
  EXPECT_EQ(err.str(),
            "error: Tabla de puntos no válida, línea 5: el fichero termina tras 1 de los 2 "
            "puntos anunciados.\n");
  EXPECT_NE(out.str().find("\"points\":[[0.5,0.5]]"), std::string::npos) << out.str();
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
  // The cap is set after the document is ready, so it bears on the import. Code 3 tells a cap that
  // could not be set from a failed check, which gives 1.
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
  // The process id keeps runs at the same time from sharing the file.
  const std::filesystem::path huge =
      std::filesystem::temp_directory_path() / ("quelvo_huge_table_" + std::to_string(getpid()));
  std::FILE* f = std::fopen(huge.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fclose(f);
  std::error_code ec;
  // Growing the file this way fills it with zero bytes without writing them. The error_code
  // overload lets a file system that refuses the size lead to a skip instead of an exception.
  std::filesystem::resize_file(huge, 64ull << 30, ec);
  if (ec) {
    // Removed first, because GTEST_SKIP returns from the test.
    std::filesystem::remove(huge);
    GTEST_SKIP() << "no sparse file here: " << ec.message();
  }
  // The fast style forks and goes straight to the statement. The threadsafe style would run the
  // test again in a new process, whose own id names a second huge file that nobody removes.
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
  // The writer needs its own thread: a pipe holds little, so writing everything before reading
  // would block for good.
  std::thread writer([&] {
    std::FILE* f = fdopen(ends[1], "wb");
    if (!f) return;
    std::fputs("NUMERO DE PUNTOS\n", f);
    const std::string block(1 << 20, '\n');
    long long left = kBlankLines;
    while (left > 0) {
      // After 2048 full blocks of 2^20 line ends, 5 are left for the last write.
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
  // Joined while the read end is still open, since closing that first could hit the writer with
  // SIGPIPE. The ferror check then shows that the refusal comes from the text and not from a
  // failed read.
  writer.join();
  EXPECT_FALSE(std::ferror(in));
  std::fclose(in);
  ASSERT_TRUE(std::holds_alternative<std::string>(table));
  EXPECT_EQ(std::get<std::string>(table), "Tabla de puntos no válida, línea " +
                                              std::to_string(kBlankLines + 2) +
                                              ": el número de puntos no es un número entero.");
}

}  // namespace
