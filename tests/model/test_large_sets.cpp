// The largest sets the node space allows: each solve completes or refuses cleanly, and a solve
// whose tables do not fit in the machine's memory refuses with a message before it allocates
// them. The full-size cases are slow; they print their time and peak memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "framework/Memory.h"
#include "framework/Services.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/PointTable.h"
#include "model/QuelvoDoc.h"
#include "tests/support/document/DocumentChecks.h"

namespace {

constexpr std::uint64_t kMB = 1024 * 1024;

// Pretends the machine has `bytes` available while it lives.
struct AvailableMemory {
  explicit AvailableMemory(std::uint64_t bytes) { fw::SetAvailableMemoryForTesting(bytes); }
  ~AvailableMemory() { fw::SetAvailableMemoryForTesting(std::nullopt); }
};

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

bool Refused(const CFakeServices& s) {
  for (const auto& m : s.messages.m_messages) {
    if (m.caption == fw::kCaptionError && m.text.starts_with("No hay memoria suficiente")) {
      return true;
    }
  }
  return false;
}

// A grid of `side` x `side` points: its ties send the MST to the full table.
void Grid(CQuelvoDoc& doc, int side) {
  doc.FreePoints();
  doc.m_pPoints = std::make_unique<FPOINT[]>(static_cast<size_t>(side) * side);
  for (int i = 0; i < side * side; ++i) {
    doc.m_pPoints[i] = {static_cast<float>(i % side), static_cast<float>(i / side)};
  }
  doc.m_nPoints = side * side;
}

// The cases that need a whole table of 4 GB take turns, also when the test runner starts them
// side by side: each judges the memory left as if it were alone.
class WholeTableTurn {
 public:
  WholeTableTurn() {
    const std::string path =
        (std::filesystem::temp_directory_path() / "quelvo-large-sets.lock").string();
    m_fd = open(path.c_str(), O_CREAT | O_RDWR, 0666);
    if (m_fd >= 0) flock(m_fd, LOCK_EX);
  }
  ~WholeTableTurn() {
    if (m_fd >= 0) close(m_fd);  // releases the lock
  }
  WholeTableTurn(const WholeTableTurn&) = delete;
  WholeTableTurn& operator=(const WholeTableTurn&) = delete;

 private:
  int m_fd = -1;
};

// Time and peak resident memory of one large case, printed and kept in the test's record.
class Measure {
 public:
  explicit Measure(const char* what) : m_what(what), m_start(Clock::now()) {}
  ~Measure() {
    const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMB = usage.ru_maxrss / 1024.0;
    std::printf("%s: %.3f s, peak resident memory %.0f MB\n", m_what, seconds, peakMB);
    testing::Test::RecordProperty("seconds", std::to_string(seconds));
    testing::Test::RecordProperty("peak_mb", std::to_string(peakMB));
  }

 private:
  using Clock = std::chrono::steady_clock;
  const char* m_what;
  Clock::time_point m_start;
};

}  // namespace

TEST(MemoryGuard, ReservesWhatFitsAndRefusesWhatDoesNot) {
  EXPECT_GT(fw::AvailableMemory(), 16 * kMB);
  const AvailableMemory limit(1000 * kMB);
  EXPECT_NO_THROW(fw::ReserveMemory(800 * kMB));
  EXPECT_THROW(fw::ReserveMemory(950 * kMB), std::bad_alloc);
  CFakeServices services;
  fw::ReportOutOfMemory();  // says what was refused, once
  fw::ReportOutOfMemory();
  ASSERT_EQ(services.messages.m_messages.size(), 2u);
  EXPECT_EQ(services.messages.m_messages[0].text,
            "No hay memoria suficiente: el cálculo necesita 950 MB y solo hay 1000 MB "
            "disponibles.");
  EXPECT_EQ(services.messages.m_messages[0].caption, "error");
  EXPECT_EQ(services.messages.m_messages[1].text, fw::kMsgOutOfMemory);
}

// The MST of a grid needs the whole table: 71 x 71 points take 100 MB of it.
TEST(MemoryGuard, MstRefusesATableThatDoesNotFit) {
  CFakeServices services;
  CQuelvoDoc doc;
  Grid(doc, 71);
  const AvailableMemory limit(64 * kMB);
  doc.OnSolveMst();
  EXPECT_TRUE(Refused(services));
  EXPECT_FALSE(doc.m_pMstAdj);
  EXPECT_EQ(CheckDocument(doc), std::vector<std::string>{}) << Join(CheckDocument(doc));
}

TEST(MemoryGuard, RandomSearchRefusesATableThatDoesNotFit) {
  CFakeServices services;
  CQuelvoDoc doc;
  Grid(doc, 71);
  const AvailableMemory limit(64 * kMB);
  services.dialogs.Push({IDOK, {{IDC_ITERATIONS, "1"}, {IDC_CANDIDATES, "100"}}});
  doc.OnSolveRandomSteiner();
  EXPECT_TRUE(Refused(services));
  EXPECT_FALSE(doc.m_pSteinerAdj);
  EXPECT_EQ(CheckDocument(doc), std::vector<std::string>{}) << Join(CheckDocument(doc));
}

// 32768 points, read from a table: the import takes them and the MST completes (or, on a
// machine without room for its tables, refuses with a message). One point more is refused.
TEST(LargeSetsSlow, MstOver32768ImportedPoints) {
  CFakeServices services;
  fw::SetFixedSeed(32768);
  CQuelvoDoc doc;
  doc.GeneratePoints(32768);
  const std::string path =
      (std::filesystem::temp_directory_path() / "quelvo-large-32768.txt").string();
  { std::ofstream(path, std::ios::binary) << FormatPointTable(doc.m_pPoints.get(), 32768); }
  doc.OnClearPoints();
  ASSERT_TRUE(doc.ImportPointsFrom(path));
  ASSERT_EQ(doc.m_nPoints, 32768);
  {
    const Measure m("MST over 32768 points");
    doc.OnSolveMst();
  }
  EXPECT_TRUE(doc.m_pMstAdj || Refused(services));
  EXPECT_EQ(CheckDocument(doc), std::vector<std::string>{}) << Join(CheckDocument(doc));

  std::vector<FPOINT> more(doc.m_pPoints.get(), doc.m_pPoints.get() + 32768);
  more.push_back({0.5f, 0.5f});
  { std::ofstream(path, std::ios::binary) << FormatPointTable(more.data(), 32769); }
  EXPECT_FALSE(doc.ImportPointsFrom(path));
  EXPECT_EQ(doc.m_nPoints, 32768);
  std::filesystem::remove(path);
}

// On a lattice the fast path cannot certify its tree, so the MST of 32768 points falls back to
// the all-pairs order: replayed, it needs a few hundred megabytes instead of the table's 4 GB,
// and it completes where no more than that is available.
TEST(LargeSetsSlow, MstOver32768PointsOnALattice) {
  const WholeTableTurn turn;
  const AvailableMemory limit(512 * kMB);
  CFakeServices services;
  CQuelvoDoc doc;
  doc.m_pPoints = std::make_unique<FPOINT[]>(32768);
  for (int i = 0; i < 32768; ++i) {
    doc.m_pPoints[i] = {static_cast<float>(i % 182), static_cast<float>(i / 182)};
  }
  doc.m_nPoints = 32768;
  {
    const Measure m("MST over 32768 points on a lattice");
    doc.OnSolveMst();
  }
  EXPECT_TRUE(doc.m_pMstAdj);
  EXPECT_FALSE(Refused(services));
  EXPECT_EQ(CheckDocument(doc), std::vector<std::string>{}) << Join(CheckDocument(doc));
}

// Steiner A1 over 10923 points, the most whose node indices fit 16 bits; 10924 are refused.
TEST(LargeSetsSlow, SteinerA1Over10923Points) {
  CFakeServices services;
  fw::SetFixedSeed(10923);
  CQuelvoDoc doc;
  doc.GeneratePoints(10923);
  doc.OnSolveMst();
  ASSERT_TRUE(doc.m_pMstAdj);
  services.dialogs.Push({IDOK, {{IDC_ITERATIONS, "100"}, {IDC_APPROX_FACTOR, "0.8"}}});
  {
    const Measure m("MST and Steiner A1 (limit 100) over 10923 points");
    doc.OnSolveSteinerA1();
  }
  ASSERT_TRUE(doc.m_pSteinerAdj);
  EXPECT_GT(doc.m_nSteinerPoints, 0);
  EXPECT_EQ(CheckDocument(doc, SteinerOrigin::kSteinerA1), std::vector<std::string>{});

  doc.AddPoint(0.5f, 0.5f);  // 10924: the MST follows, Steiner A1 refuses
  EXPECT_TRUE(doc.m_pMstAdj);
  EXPECT_FALSE(doc.m_pSteinerAdj);
  ASSERT_FALSE(services.messages.m_messages.empty());
  EXPECT_EQ(services.messages.m_messages.back().caption, "error");
  EXPECT_EQ(CheckDocument(doc), std::vector<std::string>{}) << Join(CheckDocument(doc));
}

// The random search over n + S = 32768 nodes completes or refuses cleanly; one node more is
// refused before anything changes.
TEST(LargeSetsSlow, RandomSearchOver32768Nodes) {
  const WholeTableTurn turn;
  CFakeServices services;
  fw::SetFixedSeed(22768);
  CQuelvoDoc doc;
  doc.GeneratePoints(22768);
  services.dialogs.Push({IDOK, {{IDC_ITERATIONS, "1"}, {IDC_CANDIDATES, "10000"}}});
  {
    const Measure m("random search, 22768 points and 10000 candidates, 1 iteration");
    doc.OnSolveRandomSteiner();
  }
  EXPECT_TRUE(doc.m_pSteinerAdj || Refused(services));
  EXPECT_EQ(CheckDocument(doc, SteinerOrigin::kRandomSearch), std::vector<std::string>{})
      << Join(CheckDocument(doc, SteinerOrigin::kRandomSearch));

  doc.AddPoint(0.5f, 0.5f);  // the network goes: Steiner A1 cannot follow without an MST
  const std::size_t before = services.messages.m_messages.size();
  services.dialogs.Push({IDOK, {{IDC_ITERATIONS, "1"}, {IDC_CANDIDATES, "10000"}}});
  doc.OnSolveRandomSteiner();
  ASSERT_EQ(services.messages.m_messages.size(), before + 1);
  EXPECT_EQ(services.messages.m_messages.back().caption, "error");
  EXPECT_FALSE(doc.m_pSteinerAdj);
}
