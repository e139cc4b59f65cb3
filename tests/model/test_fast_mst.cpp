// The certified fast path against the table method: every result bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Json.h"
#include "cli/Runner.h"
#include "framework/Dialog.h"
#include "framework/Services.h"
#include "framework/testing/Fakes.h"
#include "model/Dialogs.h"
#include "model/QuelvoDoc.h"
#include "spanning/DisjointSets.h"
#include "spanning/EdgeTable.h"
#include "spanning/FastMst.h"
#include "spanning/PairCheck.h"
#include "spanning/PrunedSort.h"
#include "spanning/ReplaySort.h"
#include "tests/support/Draws.h"
#include "tests/support/Points.h"
#include "tests/support/document/DocumentPoints.h"
#include "tests/support/document/MstRuns.h"

namespace {

using Points = std::vector<FPOINT>;

// The table method alone.
CSpanningOptions FullMethod() {
  CSpanningOptions options;
  options.forceFull = true;
  return options;
}

MstResult SolveMst(const Points& points, const CSpanningOptions& options) {
  return SolveMstWith(points, options);
}

// Solves with the fast path (under `options`) and with the table method, checks that both agree
// bit for bit and returns the way the fast path's solve went.
ESpanningMethod ExpectSameAsFullMethod(const Points& points, const std::string& what,
                                       CSpanningOptions options = {}) {
  const MstResult full = SolveMst(points, FullMethod());
  CSpanningCounters ways;
  options.counters = &ways;
  const MstResult fast = SolveMst(points, options);
  EXPECT_EQ(fast.slots, full.slots) << what;
  EXPECT_EQ(fast.lengthBits, full.lengthBits) << what;
  EXPECT_EQ(fast.degreeCount, full.degreeCount) << what;
  if (ways.fast != 0) return ESpanningMethod::kFast;
  if (ways.replayed != 0) return ESpanningMethod::kReplayed;
  return ESpanningMethod::kFull;
}

CSpanningOptions WithWalkLimit(int locations) {
  CSpanningOptions options;
  options.walkLocations = locations;
  return options;
}

// The pair check's walk limits: the usual one, boxes only, a hand-over after one or two
// locations, and walks only.
constexpr std::array<int, 5> kWalkLimits = {kWalkLocations, 0, 1, 2, 1 << 30};

class FastMstTest : public ::testing::Test {
 protected:
  CFakeServices services;
};

Points Grid(int columns, int rows, float spacing, float jitter, std::uint32_t seed) {
  CDraws draws(seed);
  Points p;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      p.push_back({c * spacing + jitter * (draws.Unit() - 0.5f),
                   r * spacing + jitter * (draws.Unit() - 0.5f)});
    }
  }
  return p;
}

Points Clusters(int clusters, int perCluster, float spread, std::uint32_t seed) {
  CDraws draws(seed);
  Points p;
  for (int c = 0; c < clusters; ++c) {
    const float cx = 1000.0f * draws.Unit();
    const float cy = 1000.0f * draws.Unit();
    for (int k = 0; k < perCluster; ++k) {
      p.push_back({cx + spread * draws.Unit(), cy + spread * draws.Unit()});
    }
  }
  return p;
}

Points Duplicated(Points base, int copies) {
  const size_t n = base.size();
  for (int c = 1; c < copies; ++c) {
    for (size_t i = 0; i < n; ++i) base.push_back(base[(i * 7 + c) % n]);
  }
  return base;
}

Points Collinear(int count, bool evenlySpaced, std::uint32_t seed) {
  CDraws draws(seed);
  Points p(count);
  for (int i = 0; i < count; ++i) {
    const float t = evenlySpaced ? static_cast<float>((i * 37) % count) : draws.Unit() * 100.0f;
    p[i] = {t, 0.5f * t + 3.0f};
  }
  return p;
}

// A centre with five neighbours at squared distance 625, each farther from the others than
// from the centre; with `farther` a ring of five more at squared distance 2500.
Points CentreWithFiveEquidistant(bool farther) {
  Points p = {{0, 0}, {25, 0}, {7, 24}, {-20, 15}, {-20, -15}, {7, -24}};
  if (farther) {
    for (int k = 1; k <= 5; ++k) p.push_back({2.0f * p[k].x, 2.0f * p[k].y});
  }
  return p;
}

TEST_F(FastMstTest, SmallGeneratedFieldsAreCertifiedAndExact) {
  const std::array<std::pair<float, float>, 4> fields = {
      {{1.0f, 1.0f}, {2.0f, 0.5f}, {100.0f, 100.0f}, {32767.0f, 32767.0f}}};
  for (auto [w, h] : fields) {
    for (int count : {50, 200, 1000}) {
      for (std::uint32_t seed : {1u, 2u}) {
        const std::string what = std::to_string(count) + " points on " + std::to_string(w) + " x " +
                                 std::to_string(h) + ", seed " + std::to_string(seed);
        const ESpanningMethod way = ExpectSameAsFullMethod(GeneratedField(count, w, h, seed), what);
        EXPECT_NE(way, ESpanningMethod::kFull) << what;
      }
    }
  }
}

TEST_F(FastMstTest, SlowLargeGeneratedFieldsAreExact) {
  const std::array<std::pair<float, float>, 4> fields = {
      {{1.0f, 1.0f}, {2.0f, 0.5f}, {100.0f, 100.0f}, {32767.0f, 32767.0f}}};
  for (auto [w, h] : fields) {
    for (int count : {2000, 5000}) {
      const std::string what =
          std::to_string(count) + " points on " + std::to_string(w) + " x " + std::to_string(h);
      ExpectSameAsFullMethod(GeneratedField(count, w, h, 7), what);
    }
  }
}

// Sets full of equal lengths and coincident points: the fast path must notice and fall back.
TEST_F(FastMstTest, DegenerateFamiliesAreExact) {
  struct Case {
    std::string name;
    Points points;
  };
  const std::vector<Case> cases = {
      {"integer lattice 20 with repeats", IntegerLattice(300, 20, 3)},
      {"integer lattice 1000", IntegerLattice(500, 1000, 4)},
      {"exact grid 20 x 15, spacing 1", Grid(20, 15, 1.0f, 0.0f, 0)},
      {"exact grid 17 x 17, spacing 0.1", Grid(17, 17, 0.1f, 0.0f, 0)},
      {"jittered grid 25 x 20", Grid(25, 20, 1.0f, 1e-3f, 5)},
      {"slightly jittered grid 25 x 20", Grid(25, 20, 1.0f, 1e-6f, 6)},
      {"clusters 10 x 40", Clusters(10, 40, 1.0f, 7)},
      {"tight clusters 6 x 60", Clusters(6, 60, 1e-3f, 8)},
      {"each point twice", Duplicated(GeneratedField(200, 1.0f, 1.0f, 9), 2)},
      {"each point three times", Duplicated(GeneratedField(100, 1.0f, 1.0f, 10), 3)},
      {"one location", Points(40, FPOINT{0.25f, 0.75f})},
      {"zero and minus zero", {{0.0f, 0.0f}, {-0.0f, 0.0f}, {1.0f, -0.0f}, {1.0f, 0.0f}}},
      {"collinear, random", Collinear(200, false, 11)},
      {"collinear, evenly spaced", Collinear(200, true, 0)},
      {"centre with five equidistant", CentreWithFiveEquidistant(false)},
      {"centre with two rings of five", CentreWithFiveEquidistant(true)},
      // A pair as long as the fourth edge of one end: the tie order decides the slot.
      {"a pair as long as a fourth edge",
       {{0, 0},
        {-1, 8},
        {7, -8},
        {7, 4},
        {5, 9},
        {3, 5},
        {-2, -3},
        {-5, 2},
        {8, -4},
        {2, -4},
        {-2, 2}}},
      {"lengths that flush to zero", {{0.0f, 0.0f}, {1e-30f, 0.0f}, {0.0f, 2e-30f}, {1.0f, 1.0f}}},
      {"huge coordinates", {{-3e18f, 0.0f}, {3e18f, 1.0f}, {0.0f, 2e18f}, {1.0f, 1.0f}}},
      {"lengths beyond the float range", {{-3e19f, 0.0f}, {3e19f, 1.0f}, {0.0f, 0.0f}}},
      {"the largest floats", {{-3.4e38f, 0.0f}, {3.4e38f, 1.0f}, {0.0f, -3.4e38f}, {1.0f, 1.0f}}},
      {"the smallest floats", {{0.0f, 0.0f}, {1e-45f, 0.0f}, {0.0f, 3e-45f}, {-1e-45f, 1e-45f}}},
      {"one point", {{0.5f, 0.5f}}},
      {"two points", {{0.0f, 0.0f}, {3.0f, 4.0f}}},
      {"two coincident points", {{2.0f, 2.0f}, {2.0f, 2.0f}}},
  };
  // The pair check's two searches, each on its own and mixed.
  for (int walk : kWalkLimits) {
    for (const Case& c : cases)
      ExpectSameAsFullMethod(c.points, c.name + ", walk " + std::to_string(walk),
                             WithWalkLimit(walk));
  }
}

// The centre keeps four of its five equal neighbours, in the table's tie order; the fifth
// joins through its nearest other neighbour.
TEST_F(FastMstTest, FifthEquidistantNeighbourIsSkipped) {
  const MstResult r = SolveMst(CentreWithFiveEquidistant(false), {});
  const std::vector<std::int16_t> slots = {
      1, 4,  5,  3,   // the centre, in the table's tie order
      0, -1, -1, -1,  //
      3, -1, -1, -1,  // left out by the centre, joined at squared distance 810
      0, 2,  -1, -1,  //
      0, -1, -1, -1,  //
      0, -1, -1, -1,
  };
  EXPECT_EQ(r.slots, slots);
  EXPECT_EQ(std::bit_cast<float>(r.lengthBits), static_cast<float>(100.0 + std::sqrt(810.0)));
  EXPECT_EQ(r.degreeCount, (std::array<int, 5>{0, 4, 1, 0, 1}));
}

// A small adversarial set: few distinct coordinates, so ties, coincident points, collinear
// runs and crowded neighbourhoods are the rule.
Points AdversarialSet(CDraws& draws) {
  const int n = 1 + draws.Int(12);
  const int kind = draws.Int(5);
  Points p(n);
  for (FPOINT& q : p) {
    switch (kind) {
      case 0:  // a 4 x 4 lattice
        q = {static_cast<float>(draws.Int(4)), static_cast<float>(draws.Int(4))};
        break;
      case 1:  // a lattice whose spacing does not round evenly
        q = {0.1f * static_cast<float>(draws.Int(6)), 0.3f * static_cast<float>(draws.Int(3))};
        break;
      case 2:  // on a line
        q.x = static_cast<float>(draws.Int(8));
        q.y = 2.0f * q.x;
        break;
      case 3:  // near a lattice, within rounding of ties
        q = {static_cast<float>(draws.Int(5)) + 1e-7f * static_cast<float>(draws.Int(3)),
             static_cast<float>(draws.Int(5)) - 1e-7f * static_cast<float>(draws.Int(3))};
        break;
      default:  // crowding the first point, which then holds four neighbours
        q = {static_cast<float>(draws.Int(13) - 6), static_cast<float>(draws.Int(13) - 6)};
        if (&q == &p[0]) q = {0.0f, 0.0f};
        break;
    }
  }
  return p;
}

// Every other set also loses some candidates, so the certificate sees wrong trees too; the pair
// check's searches take turns.
void RunFuzz(int sets, std::uint32_t seed) {
  CDraws draws(seed);
  for (int s = 0; s < sets; ++s) {
    const Points p = AdversarialSet(draws);
    CSpanningOptions options = WithWalkLimit(kWalkLimits[s % kWalkLimits.size()]);
    if (s % 2) {
      const std::uint32_t salt = draws.Int(1 << 20);
      options.dropCandidate = [salt](int a, int b) {
        return (a * 7919 + b * 104729 + salt) % 4 == 0;
      };
    }
    // Every third fallback replays nearly every step of its ordering.
    if (s % 3 == 0) options.replay = {.budgetBytes = 256, .wholeTableBytes = 256};
    ExpectSameAsFullMethod(p, "fuzz set " + std::to_string(s), options);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST_F(FastMstTest, FuzzSmallAdversarialSets) {
  RunFuzz(100000, 12);
}

TEST_F(FastMstTest, SlowFuzzManySmallAdversarialSets) {
  RunFuzz(1000000, 13);
}

// Leaving candidates out can only turn a certified solve into a fallback.
TEST_F(FastMstTest, DroppedCandidatesOnlyCauseFallbacks) {
  int fallbacks = 0;
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    const Points p = seed % 2 ? GeneratedField(300, 1.0f, 1.0f, seed) : Clusters(5, 40, 1.0f, seed);
    CSpanningOptions options;
    options.dropCandidate = [seed](int a, int b) { return (a * 31 + b * 17 + seed) % 5 == 0; };
    if (ExpectSameAsFullMethod(p, "seed " + std::to_string(seed), options) !=
        ESpanningMethod::kFast) {
      ++fallbacks;
    }
  }
  EXPECT_GT(fallbacks, 0);
  // Without any candidates the replayed method still gives the table method's tree.
  CSpanningOptions none;
  none.dropCandidate = [](int, int) { return true; };
  EXPECT_EQ(ExpectSameAsFullMethod(GeneratedField(100, 1.0f, 1.0f, 3), "no candidates", none),
            ESpanningMethod::kReplayed);
}

TEST_F(FastMstTest, CertificateVerdicts) {
  CSpanningNetwork net;
  EXPECT_EQ(CertifiedSpanningNetwork(GeneratedField(500, 1.0f, 1.0f, 21).data(), 500, net),
            ECertificate::kCertified);
  EXPECT_EQ(net.edges, 499);
  const Points grid = Grid(5, 5, 1.0f, 0.0f, 0);
  EXPECT_EQ(CertifiedSpanningNetwork(grid.data(), 25, net), ECertificate::kEqualAtNode);
  const Points twice = Duplicated(GeneratedField(20, 1.0f, 1.0f, 22), 2);
  EXPECT_EQ(CertifiedSpanningNetwork(twice.data(), 40, net), ECertificate::kPairNotLonger);
  const Points notFinite = {{0.0f, 0.0f}, {NAN, 1.0f}, {1.0f, 1.0f}};
  EXPECT_EQ(CertifiedSpanningNetwork(notFinite.data(), 3, net), ECertificate::kUnsupportedInput);
}

// Two clusters bridged by two pairs of exactly equal length: whichever the tree takes, the other
// is as long as the longest edge on its path. Every search around the bridge has a whole cluster
// in reach, so the walks hand over to the boxes; each search alone must see it too.
TEST_F(FastMstTest, TiedBridgeBetweenClustersIsSeen) {
  CDraws draws(51);
  Points p;
  for (float left : {0.0f, 6.0f}) {
    for (int k = 0; k < 100; ++k) p.push_back({left + draws.Unit(), draws.Unit()});
  }
  for (FPOINT q : Points{{2.0f, 0.25f}, {2.0f, 0.75f}, {5.0f, 0.25f}, {5.0f, 0.75f}})
    p.push_back(q);
  for (int walk : kWalkLimits) {
    CSpanningNetwork net;
    EXPECT_EQ(
        CertifiedSpanningNetwork(p.data(), static_cast<int>(p.size()), net, WithWalkLimit(walk)),
        ECertificate::kPairNotLonger)
        << "walk " << walk;
    ExpectSameAsFullMethod(p, "walk " + std::to_string(walk), WithWalkLimit(walk));
  }
  // Without the tie the same set is certified.
  p.back().y = 0.8f;
  EXPECT_EQ(ExpectSameAsFullMethod(p, "no tie"), ESpanningMethod::kFast);
}

// With an infinite bound the prefix ordering is the table's ordering entry for entry; with a
// finite bound its prefix agrees with it.
TEST_F(FastMstTest, PrefixOrderingMatchesTheTableOrdering) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    CQuelvoDoc doc;
    LoadPoints(doc, IntegerLattice(120, 6 + 4 * static_cast<int>(seed), seed));
    const int count = EdgeCount(doc.m_nPoints);
    doc.BuildMstEdges();
    std::vector<float> length(doc.m_pEdgeLength.get(), doc.m_pEdgeLength.get() + count);
    std::vector<std::uint32_t> key(doc.m_pEdgeKey.get(), doc.m_pEdgeKey.get() + count);
    doc.SortEdges(count);
    for (float bound : {INFINITY, 9.0f, 2.0f, 0.0f}) {
      std::vector<float> l = length;
      std::vector<std::uint32_t> k = key;
      const int prefix = SortEdgePrefix(l.data(), k.data(), count, bound);
      if (bound == INFINITY) {
        EXPECT_EQ(prefix, count);
      }
      ASSERT_LE(prefix, count);
      for (int e = 0; e < prefix; ++e) {
        ASSERT_EQ(k[e], doc.m_pEdgeKey[e]) << "bound " << bound << " entry " << e;
      }
      for (int e = 0; e < count; ++e) {
        if (doc.m_pEdgeLength[e] <= bound) {
          ASSERT_LT(e, prefix) << "bound " << bound;
        }
      }
    }
  }
}

// The Kruskal pass over the ordered prefix up to `bound` only; true when it spans.
bool PrunedSpanningNetwork(const Points& p, float bound, CSpanningNetwork& net) {
  const int n = static_cast<int>(p.size());
  net.Reset(n);
  CDisjointSets sets(n);
  ReplaySortedPrefix(p.data(), n, bound, {},
                     [&](const float* length, const std::uint32_t* key, int run) {
                       KruskalOverTable(length, key, run, n, sets, net.Slots(), net);
                       return true;
                     });
  return net.edges == n - 1;
}

// A prefix that spans gives the table method's network: the prefix end never decides it.
TEST_F(FastMstTest, PrunedMethodIsExactOrDeclines) {
  const Points grid = Grid(12, 10, 1.0f, 0.0f, 0);
  const MstResult full = SolveMst(grid, FullMethod());
  CSpanningNetwork net;
  ASSERT_TRUE(PrunedSpanningNetwork(grid, 1.0f, net));
  EXPECT_EQ(net.adjacency, full.slots);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(net.total), full.lengthBits);
  EXPECT_FALSE(PrunedSpanningNetwork(grid, 0.5f, net));
}

// --- The random search: every Kruskal pass through the fast path, the whole document compared ---

struct SearchRun {
  std::string json;
  CSpanningCounters ways;
};

SearchRun RunSearch(const Points& points, float width, float height, int iterations, int candidates,
                    bool fullMethod) {
  CFakeServices services;
  fw::SetFixedSeed(77u);
  CQuelvoDoc doc;
  LoadPoints(doc, points);
  doc.m_fWidth = width;
  doc.m_fHeight = height;
  services.dialogs.Push({IDOK,
                         {{IDC_ITERATIONS, std::to_string(iterations)},
                          {IDC_CANDIDATES, std::to_string(candidates)}}});
  SearchRun run;
  doc.m_spanningOptions.forceFull = fullMethod;
  doc.m_spanningOptions.counters = &run.ways;
  doc.OnSolveRandomSteiner();
  EXPECT_TRUE(services.messages.m_messages.empty());
  EXPECT_FALSE(doc.m_pEdgeLength);
  EXPECT_FALSE(doc.m_pEdgeKey);
  run.json = DocumentJson(doc);
  return run;
}

TEST_F(FastMstTest, RandomSearchGivesTheSameDocument) {
  struct Case {
    std::string name;
    Points points;
    float width, height;
    int iterations, candidates;
  };
  const std::vector<Case> cases = {
      {"uniform 300, 100 candidates", GeneratedField(300, 1.0f, 1.0f, 31), 1.0f, 1.0f, 10, 100},
      {"uniform 200 on 2 x 0.5", GeneratedField(200, 2.0f, 0.5f, 32), 2.0f, 0.5f, 8, 150},
      {"uniform 150 on 32767 x 32767", GeneratedField(150, 32767.0f, 32767.0f, 33), 32767.0f,
       32767.0f, 6, 60},
      {"integer lattice with repeats", IntegerLattice(200, 12, 34), 12.0f, 12.0f, 6, 80},
      {"exact grid", Grid(12, 12, 1.0f, 0.0f, 0), 11.0f, 11.0f, 5, 50},
      {"clusters", Clusters(6, 30, 1.0f, 35), 1000.0f, 1000.0f, 5, 100},
      {"no candidates", GeneratedField(100, 1.0f, 1.0f, 36), 1.0f, 1.0f, 3, 0},
      {"candidates only", {}, 1.0f, 1.0f, 4, 120},
      {"candidates on one line", {}, 1.0f, 0.0f, 3, 40},
  };
  int fastPasses = 0;
  for (const Case& c : cases) {
    const SearchRun full = RunSearch(c.points, c.width, c.height, c.iterations, c.candidates, true);
    const SearchRun fast =
        RunSearch(c.points, c.width, c.height, c.iterations, c.candidates, false);
    EXPECT_EQ(fast.json, full.json) << c.name;
    EXPECT_EQ(full.ways.fast + full.ways.replayed, 0) << c.name;
    fastPasses += fast.ways.fast;
  }
  EXPECT_GT(fastPasses, 0);
}

TEST_F(FastMstTest, SlowRandomSearchOfAThousandPoints) {
  const Points p = GeneratedField(1000, 1.0f, 1.0f, 41);
  const SearchRun full = RunSearch(p, 1.0f, 1.0f, 20, 500, true);
  const SearchRun fast = RunSearch(p, 1.0f, 1.0f, 20, 500, false);
  EXPECT_EQ(fast.json, full.json);
  EXPECT_GT(fast.ways.fast, 0);
}

// The command line end to end: the same steps give the same bytes either way.
TEST_F(FastMstTest, CommandLineOutputIsTheSame) {
  const std::vector<std::string> args = {
      "--seed", "5",   "--frozen-clock", "generate", "400", "1",
      "1",      "mst", "stats",          "random",   "12",  "150",
      "move",   "3",   "0.01",           "-0.02",    "mst", "json"};
  std::string outputs[2];
  for (bool full : {true, false}) {
    std::ostringstream out;
    std::ostringstream err;
    CSpanningOptions options;
    options.forceFull = full;
    EXPECT_EQ(RunCli(args, out, err, options), 0) << err.str();
    outputs[full ? 0 : 1] = out.str();
  }
  EXPECT_EQ(outputs[1], outputs[0]);
}

}  // namespace
