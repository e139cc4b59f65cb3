#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "geometry/SteinerGeometry.h"
#include "steiner/exact/BottleneckDistance.h"
#include "steiner/exact/ConnectionBound.h"
#include "tests/support/Draws.h"
#include "tests/support/Points.h"

namespace {

using steiner_geometry::Distance;
using steiner_geometry::SquaredDistance;

// The connection bound the plain way: Prim's method scanning every terminal for the next one and
// every pair of tree edges for the savings, reading the bottleneck distances pair by pair.
struct PlainBound {
  const std::vector<DPOINT>& pts;
  const BottleneckDistance& bsd;
  std::vector<int> set;
  std::vector<int> from;

  double Between(int i, int j) const { return bsd(set[i], set[j]); }
  double Apart(int i, int j) const { return SquaredDistance(pts[set[i]], pts[set[j]]); }

  double SpanningLength(const DPOINT* s, double reach) {
    const int k = static_cast<int>(set.size());
    std::vector<double> best(k);
    std::vector<char> in(k, 0);
    from.assign(k, -1);
    for (int i = 0; i < k; ++i)
      best[i] = s ? Distance(*s, pts[set[i]]) + reach : std::numeric_limits<double>::infinity();
    if (!s) best[0] = 0.0;
    double total = 0.0;
    for (int added = 0; added < k; ++added) {
      int v = -1;
      for (int i = 0; i < k; ++i)
        if (!in[i] && (v < 0 || best[i] < best[v])) v = i;
      in[v] = 1;
      total += best[v];
      for (int i = 0; i < k; ++i)
        if (!in[i] && (Between(v, i) < best[i] || (Between(v, i) == best[i] && from[i] >= 0 &&
                                                   Apart(v, i) < Apart(i, from[i]))))
          best[i] = Between(v, i), from[i] = v;
    }
    return total;
  }

  double SteinerSavings() const {
    const int k = static_cast<int>(set.size());
    struct Saving {
      double gain;
      int edge1, edge2;
    };
    std::vector<Saving> savings;
    for (int i = 0; i < k; ++i) {
      if (from[i] < 0) continue;
      for (int j = i + 1; j < k; ++j) {
        if (from[j] < 0) continue;
        int corner, a, c;
        if (from[i] == from[j])
          corner = from[i], a = i, c = j;
        else if (from[j] == i)
          corner = i, a = from[i], c = j;
        else if (from[i] == j)
          corner = j, a = i, c = from[j];
        else
          continue;
        const double gain = Between(i, from[i]) + Between(j, from[j]) -
                            SteinerLength3(pts[set[a]], pts[set[corner]], pts[set[c]]);
        if (gain > 0.0) savings.push_back({gain, i, j});
      }
    }
    std::sort(savings.begin(), savings.end(),
              [](const Saving& x, const Saving& y) { return x.gain > y.gain; });
    std::vector<char> laid(k, 0);
    double saved = 0.0;
    for (const Saving& s : savings) {
      if (laid[s.edge1] || laid[s.edge2]) continue;
      laid[s.edge1] = laid[s.edge2] = 1;
      saved += s.gain;
    }
    return saved;
  }
};

// The bound gives the plain computation's lengths to the bit, with and without a Steiner point,
// on fields whose bottleneck distances are all different (uniform) and all equal (a lattice, a
// ladder), where the tie rule and the order of equal savings decide.
TEST(ConnectionBound, EqualsThePlainComputationToTheBit) {
  struct Field {
    std::string name;
    std::vector<DPOINT> points;
  };
  CDraws draws(2027);
  std::vector<Field> fields;
  {
    std::vector<DPOINT> uniform;
    for (int i = 0; i < 200; ++i) uniform.push_back({draws.Unit(), draws.Unit()});
    fields.push_back({"uniform", uniform});
    std::vector<DPOINT> lattice, ladder;
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j)
        lattice.push_back({static_cast<double>(i), static_cast<double>(j)});
    for (int i = 0; i < 25; ++i) ladder.push_back({static_cast<double>(i), 0.0});
    for (int i = 0; i < 25; ++i) ladder.push_back({static_cast<double>(i), 1.0});
    fields.push_back({"lattice", lattice});
    fields.push_back({"ladder", ladder});
    fields.push_back({"clusters", Doubles(TightClusters(3, 30, 8))});
  }
  for (const Field& field : fields) {
    const BottleneckDistance bsd(field.points, [] { return false; });
    ConnectionBound bound(field.points, bsd);
    const int n = static_cast<int>(field.points.size());
    int withSavings = 0;
    for (int trial = 0; trial < 300; ++trial) {
      // A run of neighbours in the points' order (a lattice's rows, a cluster) or a scatter.
      const int k = 1 + draws.Int(std::min(n, 40));
      std::vector<int> set;
      if (trial % 2) {
        const int first = draws.Int(n - k + 1);
        for (int i = 0; i < k; ++i) set.push_back(first + i);
      } else {
        std::vector<char> taken(n, 0);
        while (static_cast<int>(set.size()) < k)
          if (const int t = draws.Int(n); !taken[t]) taken[t] = 1, set.push_back(t);
        std::sort(set.begin(), set.end());
      }
      PlainBound plain{field.points, bsd, set, {}};
      bound.Load(set);
      SCOPED_TRACE(field.name + " trial " + std::to_string(trial));
      for (int join = 0; join < 4; ++join) {
        // No point, or one near a terminal of the set (on it, for join 1) with some reach.
        const DPOINT at = field.points[set[draws.Int(k)]];
        const DPOINT s =
            join == 1 ? at : DPOINT{at.x + draws.Unit() - 0.5, at.y + draws.Unit() - 0.5};
        const double reach = join == 3 ? 0.1 * draws.Unit() : 0.0;
        const DPOINT* point = join == 0 ? nullptr : &s;
        EXPECT_EQ(bound.SpanningLength(point, reach), plain.SpanningLength(point, reach));
        const double saved = plain.SteinerSavings();
        EXPECT_EQ(bound.SteinerSavings(), saved);
        withSavings += saved > 0.0;
      }
    }
    // Not a table of trivial cases: most trees have corners to lay as Steiner trees.
    EXPECT_GT(withSavings, 100) << field.name;
  }
}

}  // namespace
