#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "steiner/exact/ConcatenationParts.h"
#include "steiner/exact/FstIncompatibility.h"
#include "steiner/exact/SteinerExact.h"
#include "steiner/exact/SteinerFst.h"
#include "tests/support/Draws.h"
#include "tests/support/ExhaustiveSteiner.h"
#include "tests/support/FstOptimum.h"
#include "tests/support/Points.h"

// Random structured fields, where the generation's cuts meet many equal and nearly equal full
// trees: the exact solver against the exhaustive search on small ones, and on larger ones the
// optimum with every cut against the optimum with the cuts that only prune off.

namespace {

// One family of fields: `count` points drawn from `draws`.
using Family = std::function<std::vector<FPOINT>(CDraws&, int count)>;

float Jitter(CDraws& draws, float size) {
  return size * (draws.Unit() - 0.5f);
}

// A lattice of unit spacing, some of its points left out, the rest moved by a small jitter
// (none a third of the time) and the whole shifted far off the origin now and then.
std::vector<FPOINT> LatticeWithHoles(CDraws& draws, int count) {
  const int columns = 2 + draws.Int(count >= 20 ? 5 : 3);
  const int rows = std::max(2, (count + columns) / columns);
  const float jitter = std::array<float, 3>{0.0f, 1e-3f, 0.1f}[draws.Int(3)];
  const float shift = draws.Int(3) == 0 ? 1024.0f + 0.25f * draws.Int(8) : 0.0f;
  std::vector<FPOINT> points;
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j)
      points.push_back({shift + i + Jitter(draws, jitter), shift + j + Jitter(draws, jitter)});
  while (static_cast<int>(points.size()) > count)
    points.erase(points.begin() + draws.Int(static_cast<int>(points.size())));
  return points;
}

// Two rows, with gaps where a rung is missing, and a rung spacing other than the rows'.
std::vector<FPOINT> LadderWithGaps(CDraws& draws, int count) {
  const float spacing = std::array<float, 3>{1.0f, 0.5f, 2.0f}[draws.Int(3)];
  std::vector<FPOINT> points;
  for (int i = 0; static_cast<int>(points.size()) < count; ++i) {
    if (draws.Int(4) == 0) continue;
    points.push_back({spacing * i, 0.0f});
    if (static_cast<int>(points.size()) < count && draws.Int(5) != 0)
      points.push_back({spacing * i, 1.0f});
  }
  return points;
}

// Two to six groups of two to six points, each in a square of side 1, the groups apart by 3 to
// 1000 times that.
std::vector<FPOINT> TightGroups(CDraws& draws, int count) {
  const float apart = std::array<float, 4>{3.0f, 10.0f, 100.0f, 1000.0f}[draws.Int(4)];
  std::vector<FPOINT> points;
  while (static_cast<int>(points.size()) < count) {
    const float cx = apart * draws.Unit(), cy = apart * draws.Unit();
    const int each = std::min(2 + draws.Int(5), count - static_cast<int>(points.size()));
    for (int i = 0; i < each; ++i) points.push_back({cx + draws.Unit(), cy + draws.Unit()});
  }
  return points;
}

// Points in a row (some exactly on it, some just off), with a few away from it.
std::vector<FPOINT> CollinearRows(CDraws& draws, int count) {
  std::vector<FPOINT> points;
  const int away = draws.Int(3);
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(draws.Int(4 * count));
    if (i < away)
      points.push_back({x, static_cast<float>(1 + draws.Int(3)) * (draws.Int(2) ? 1.0f : -1.0f)});
    else
      points.push_back({x, draws.Int(3) == 0 ? Jitter(draws, 1e-3f) : 0.0f});
  }
  return points;
}

// Points on a circle, evenly spaced or at random angles, the centre with them now and then.
std::vector<FPOINT> OnACircle(CDraws& draws, int count) {
  const bool centre = count > 3 && draws.Int(3) == 0;
  const int around = centre ? count - 1 : count;
  const bool even = draws.Int(2) == 0;
  std::vector<FPOINT> points;
  for (int i = 0; i < around; ++i) {
    const double a =
        even ? 2.0 * std::numbers::pi * i / around : 2.0 * std::numbers::pi * draws.Unit();
    points.push_back(
        {static_cast<float>(10.0 * std::cos(a)), static_cast<float>(10.0 * std::sin(a))});
  }
  if (centre) points.push_back({0.0f, 0.0f});
  return points;
}

// Points in the unit square, some with a twin a hair away.
std::vector<FPOINT> NearDuplicates(CDraws& draws, int count) {
  std::vector<FPOINT> points;
  while (static_cast<int>(points.size()) < count) {
    const FPOINT p{draws.Unit(), draws.Unit()};
    points.push_back(p);
    if (static_cast<int>(points.size()) < count && draws.Int(2) == 0) {
      const float hair = std::array<float, 3>{1e-3f, 1e-5f, 1e-6f}[draws.Int(3)];
      points.push_back({p.x + hair * draws.Unit(), p.y + hair * draws.Unit()});
    }
  }
  return points;
}

// A motif of three to five points laid down again and again, shifted: by whole units or by
// units and a fraction, so that the copies' differences are exact or rounded.
std::vector<FPOINT> RepeatedMotif(CDraws& draws, int count) {
  std::vector<FPOINT> motif(3 + draws.Int(3));
  for (FPOINT& p : motif) p = {draws.Unit(), draws.Unit()};
  const float step = std::array<float, 3>{2.0f, 1.5f, 1.1f}[draws.Int(3)];
  std::vector<FPOINT> points;
  for (int copy = 0; static_cast<int>(points.size()) < count; ++copy)
    for (FPOINT p : motif)
      if (static_cast<int>(points.size()) < count)
        points.push_back(
            {p.x + step * static_cast<float>(copy % 4), p.y + step * static_cast<float>(copy / 4)});
  return points;
}

// Points across a strip 10 long and 0.1 to 1e-3 wide, anywhere in it or on its two edges.
std::vector<FPOINT> ThinBand(CDraws& draws, int count) {
  const float width = std::array<float, 3>{0.1f, 1e-2f, 1e-3f}[draws.Int(3)];
  const bool edges = draws.Int(2) == 0;
  std::vector<FPOINT> points;
  for (int i = 0; i < count; ++i) {
    const float across = edges ? static_cast<float>(draws.Int(2)) : draws.Unit();
    points.push_back({10.0f * draws.Unit(), width * across});
  }
  return points;
}

// Three to five tight groups at the corners of a regular polygon 10 to 1000 times wider than
// they are, sometimes one more in its centre: the shortest tree joins the groups through Steiner
// points far from all of them, where the cuts about the groups' gaps work on the steps' arcs.
std::vector<FPOINT> GroupsRoundAHub(CDraws& draws, int count) {
  const int groups = 3 + draws.Int(3);
  const bool hub = draws.Int(3) == 0;
  const float radius = std::array<float, 3>{10.0f, 100.0f, 1000.0f}[draws.Int(3)];
  const float side = std::array<float, 2>{1.0f, 0.1f}[draws.Int(2)];
  const double turn = 2.0 * std::numbers::pi * draws.Unit();
  std::vector<FPOINT> points;
  for (int g = 0; static_cast<int>(points.size()) < count; g = (g + 1) % (groups + (hub ? 1 : 0))) {
    const double a = turn + 2.0 * std::numbers::pi * g / groups;
    const float cx = g == groups ? 0.0f : radius * static_cast<float>(std::cos(a));
    const float cy = g == groups ? 0.0f : radius * static_cast<float>(std::sin(a));
    points.push_back({cx + side * draws.Unit(), cy + side * draws.Unit()});
  }
  return points;
}

// The points turned about the origin by 30, 45 or 90 degrees or at random (none now and then),
// mirrored across the y axis half of the time and shifted far off the origin a third of it: the
// cuts by the hull see its edges at every slope, collinear points only nearly so once turned,
// and both ways round.
std::vector<FPOINT> Turned(CDraws& draws, std::vector<FPOINT> points) {
  const int turn = draws.Int(5);
  const double angle =
      turn == 4 ? 2.0 * std::numbers::pi * draws.Unit()
                : std::array<double, 4>{0.0, 30.0, 45.0, 90.0}[turn] * std::numbers::pi / 180.0;
  const bool mirror = draws.Int(2) == 0;
  const double shift = draws.Int(3) == 0 ? 4096.0 + 0.5 * draws.Int(4) : 0.0;
  const double c = std::cos(angle), s = std::sin(angle);
  for (FPOINT& p : points) {
    const double x = mirror ? -p.x : p.x, y = p.y;
    // A quarter turn is exact.
    const double tx = turn == 3 ? -y : c * x - s * y, ty = turn == 3 ? x : s * x + c * y;
    p = {static_cast<float>(shift + tx), static_cast<float>(shift + ty)};
  }
  return points;
}

std::vector<FPOINT> TurnedLadder(CDraws& draws, int count) {
  return Turned(draws, LadderWithGaps(draws, count));
}

// At most 28 points: a lattice off the axes has so many nearly equal full trees that the
// generation without its cuts takes seconds beyond that.
std::vector<FPOINT> TurnedLattice(CDraws& draws, int count) {
  return Turned(draws, LatticeWithHoles(draws, std::min(count, 28)));
}

std::vector<FPOINT> TurnedGroups(CDraws& draws, int count) {
  return Turned(draws, TightGroups(draws, count));
}

// A convex lattice polygon (a right triangle, a rectangle or an octagon with its corners cut)
// with integer points on its edges, all of them or some, and none to two points inside: most
// points, or all, lie on the hull, many on one edge. The lattice's unit is 1 or 0.1, whose
// multiples round off the lines, and the field is turned.
std::vector<FPOINT> ConvexWithEdgePoints(CDraws& draws, int count) {
  const int shape = draws.Int(3);
  const int a = 2 + draws.Int(std::max(2, count / 3)), b = 2 + draws.Int(std::max(2, count / 4));
  std::vector<std::pair<int, int>> corners;
  if (shape == 0)
    corners = {{0, 0}, {a, 0}, {0, a}};
  else if (shape == 1)
    corners = {{0, 0}, {a, 0}, {a, b}, {0, b}};
  else
    corners = {{1, 0},         {a + 1, 0}, {a + 2, 1}, {a + 2, b + 1},
               {a + 1, b + 2}, {1, b + 2}, {0, b + 1}, {0, 1}};
  std::vector<std::pair<int, int>> boundary;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const auto [x0, y0] = corners[i];
    const auto [x1, y1] = corners[(i + 1) % corners.size()];
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int k = 0; k < steps; ++k)
      boundary.push_back({x0 + (x1 - x0) / steps * k, y0 + (y1 - y0) / steps * k});
  }
  const bool everyOne = draws.Int(2) == 0;
  const float unit = draws.Int(3) == 0 ? 0.1f : 1.0f;
  std::vector<FPOINT> points;
  for (std::size_t i = 0; i < boundary.size() && static_cast<int>(points.size()) < count; ++i) {
    const bool corner = std::find(corners.begin(), corners.end(), boundary[i]) != corners.end();
    if (corner || everyOne || draws.Int(2) == 0)
      points.push_back({unit * static_cast<float>(boundary[i].first),
                        unit * static_cast<float>(boundary[i].second)});
  }
  for (int inside = draws.Int(3); inside > 0 && static_cast<int>(points.size()) < count; --inside)
    points.push_back(
        {unit * (0.5f + 0.5f * draws.Unit() * static_cast<float>(shape == 0 ? a / 2 : a)),
         unit * (0.5f + 0.5f * draws.Unit() * static_cast<float>(shape == 0 ? a / 2 : b))});
  return Turned(draws, points);
}

// Points at random on an ellipse or on the edges of a square, and none to three inside.
std::vector<FPOINT> MostlyOnTheHull(CDraws& draws, int count) {
  const bool square = draws.Int(2) == 0;
  const float flat = std::array<float, 3>{1.0f, 0.5f, 0.05f}[draws.Int(3)];
  const int inside = std::min(count - 3, draws.Int(4));
  std::vector<FPOINT> points;
  for (int i = 0; i < count - inside; ++i) {
    if (square) {
      const float along = static_cast<float>(draws.Int(9)) / 8.0f;
      const float side = static_cast<float>(draws.Int(2));
      points.push_back(draws.Int(2) == 0 ? FPOINT{along, flat * side} : FPOINT{side, flat * along});
    } else {
      const double t = 2.0 * std::numbers::pi * draws.Unit();
      points.push_back({static_cast<float>(std::cos(t)), static_cast<float>(flat * std::sin(t))});
    }
  }
  for (int i = 0; i < inside; ++i)
    points.push_back({0.5f * draws.Unit() - (square ? -0.25f : 0.25f),
                      flat * (0.5f * draws.Unit() - (square ? -0.25f : 0.25f))});
  return Turned(draws, points);
}

struct Named {
  const char* name;
  Family draw;
};

const std::vector<Named>& Families() {
  static const std::vector<Named> families = {
      {"lattice with holes", LatticeWithHoles},
      {"ladder with gaps", LadderWithGaps},
      {"tight groups", TightGroups},
      {"collinear rows", CollinearRows},
      {"on a circle", OnACircle},
      {"near duplicates", NearDuplicates},
      {"repeated motif", RepeatedMotif},
      {"thin band", ThinBand},
      {"turned ladder", TurnedLadder},
      {"turned lattice", TurnedLattice},
      {"turned groups", TurnedGroups},
      {"convex with edge points", ConvexWithEdgePoints},
      {"mostly on the hull", MostlyOnTheHull},
      {"groups round a hub", GroupsRoundAHub},
  };
  return families;
}

// Every field of `rounds` rounds over the families, of `least` to `most` points, seeded from
// `seed`; `check` gets each with a description to report it by.
void ForEachField(std::uint32_t seed, int rounds, int least, int most,
                  const std::function<void(const std::vector<FPOINT>&)>& check) {
  CDraws draws(seed);
  for (int round = 0; round < rounds; ++round)
    for (const Named& family : Families()) {
      const int count = least + draws.Int(most - least + 1);
      const std::vector<FPOINT> points = family.draw(draws, count);
      // Nine significant digits read back as the same floats: the field can be typed in again.
      std::string field;
      for (FPOINT p : points) {
        char text[64];
        std::snprintf(text, sizeof text, " (%.9g, %.9g)", p.x, p.y);
        field += text;
      }
      SCOPED_TRACE(std::string(family.name) + ", round " + std::to_string(round) + ":" + field);
      check(points);
    }
}

void SolvesToTheExhaustiveOptimum(const std::vector<FPOINT>& points) {
  SmtOptions options;
  options.threads = 2;
  const SmtResult result = SolveSteinerMinimalTree(points, options);
  ASSERT_EQ(result.status, SmtStatus::kSolved);
  ASSERT_TRUE(result.tree.optimal);
  const double oracle = ExhaustiveSteinerLength(points);
  EXPECT_NEAR(result.tree.length, oracle, 1e-12 * oracle);
}

// The shortest union of the generation's full trees, with the rows of `incompatible` or without.
double Optimum(const std::vector<DPOINT>& points, const FstSet& set, const FstPairs& incompatible) {
  SmtOptions options;
  options.threads = 2;
  return ShortestUnion(points, set, incompatible, options);
}

// The optimum with every cut equals the one with none of the outside reach, the joins to known
// trees, the hull's cut and faces and the incompatible pairs; each cut alone is checked where they
// disagree.
void CutsKeepTheOptimum(const std::vector<FPOINT>& points) {
  const std::vector<DPOINT> distinct = DistinctPoints(points);
  if (distinct.size() < 3) return;
  double extent = 1.0;
  for (DPOINT p : distinct) extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
  FstLimits none;
  none.threads = 2;
  none.outsideReach = false;
  none.knownTreeJoin = false;
  none.hullClip = false;
  none.hullFaces = false;
  FstLimits every;
  every.threads = 2;
  const FstSet all = GenerateFsts(distinct, none);
  // Without its cuts a large field's generation can outgrow its memory: nothing to compare.
  if (all.status == FstStatus::kSizeLimit) return;
  const FstSet cut = GenerateFsts(distinct, every);
  ASSERT_EQ(all.status, FstStatus::kComplete);
  ASSERT_EQ(cut.status, FstStatus::kComplete);
  const double optimum = Optimum(distinct, all, {});
  const double withPairs =
      Optimum(distinct, all, IncompatibleFsts(distinct, all.fsts, extent, all.mstLength));
  const double withEvery =
      Optimum(distinct, cut, IncompatibleFsts(distinct, cut.fsts, extent, cut.mstLength));
  EXPECT_NEAR(withPairs, optimum, 1e-12 * optimum) << "the incompatible pairs";
  // The cuts keep a subset of the full trees: shorter with them, the search over all of them
  // stopped short of its optimum; longer, a cut took a full tree of every Steiner minimal tree.
  EXPECT_NEAR(withEvery, optimum, 1e-12 * optimum)
      << "every cut"
      << (withEvery < optimum ? ", shorter than the search over all full trees" : "");
  if (std::abs(withEvery - optimum) <= 1e-12 * optimum) return;
  // Every cut but one.
  const std::array<std::pair<bool FstLimits::*, const char*>, 5> cuts = {
      {{&FstLimits::outsideReach, "the outside reach"},
       {&FstLimits::outsideHalving, "the outside reach's halved pieces"},
       {&FstLimits::knownTreeJoin, "the joins to known trees"},
       {&FstLimits::hullClip, "the hull's cut"},
       {&FstLimits::hullFaces, "the hull's faces"}}};
  for (const auto& [off, name] : cuts) {
    FstLimits one = every;
    one.*off = false;
    const double without = Optimum(distinct, GenerateFsts(distinct, one), {});
    EXPECT_NEAR(without, optimum, 1e-12 * optimum) << "with every cut but " << name;
  }
}

TEST(ExactFuzz, SmallFieldsEqualExhaustiveSearch) {
  ForEachField(4242, 70, 3, 7, SolvesToTheExhaustiveOptimum);
}

TEST(ExactFuzz, CutsKeepTheOptimumOfMediumFields) {
  ForEachField(777, 3, 20, 32, CutsKeepTheOptimum);
}

// Many more, when QUELVO_LONG_FUZZ names the rounds (and the first seed, after a comma).
TEST(ExactFuzz, Long) {
  const char* asked = std::getenv("QUELVO_LONG_FUZZ");
  if (!asked) GTEST_SKIP() << "QUELVO_LONG_FUZZ unset";
  const int rounds = std::max(1, std::atoi(asked));
  const char* comma = std::strchr(asked, ',');
  const std::uint32_t seed = comma ? static_cast<std::uint32_t>(std::atol(comma + 1)) : 1;
  ForEachField(seed, rounds, 3, 8, SolvesToTheExhaustiveOptimum);
  ForEachField(seed + 1, rounds, 20, 60, CutsKeepTheOptimum);
}

}  // namespace
