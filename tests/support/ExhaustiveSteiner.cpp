#include "tests/support/ExhaustiveSteiner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

// One step of Melzak's construction: `e` stands for the subtree joining a and b through one
// Steiner point; a leaf stands for the point itself.
struct Node {
  DPOINT e;
  const Node* a = nullptr;
  const Node* b = nullptr;
};

double Dist(DPOINT p, DPOINT q) {
  return std::hypot(p.x - q.x, p.y - q.y);
}

// Third corner of the equilateral triangle on p-q, to the right of the way from p to q.
DPOINT Equilateral(DPOINT p, DPOINT q) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double s = std::sqrt(3.0) / 2.0;
  return {p.x + 0.5 * dx + s * dy, p.y + 0.5 * dy - s * dx};
}

// Where the line from x through node.e meets the circle through a, b and e a second time: the
// Steiner point of node when the tree reaches it from x.
DPOINT SteinerPoint(DPOINT x, const Node& node) {
  const DPOINT c{(node.a->e.x + node.b->e.x + node.e.x) / 3.0,
                 (node.a->e.y + node.b->e.y + node.e.y) / 3.0};
  const double r2 = (node.e.x - c.x) * (node.e.x - c.x) + (node.e.y - c.y) * (node.e.y - c.y);
  const double dx = node.e.x - x.x, dy = node.e.y - x.y;
  const double d2 = dx * dx + dy * dy;
  if (d2 == 0.0) return node.e;
  // The roots of the line's equation multiply to this; the other root is 1, at e itself.
  const double u = ((x.x - c.x) * (x.x - c.x) + (x.y - c.y) * (x.y - c.y) - r2) / d2;
  return {x.x + u * dx, x.y + u * dy};
}

// Length of the tree below node, entered from x.
double SubtreeLength(DPOINT x, const Node& node) {
  if (!node.a) return Dist(x, node.e);
  const DPOINT s = SteinerPoint(x, node);
  return Dist(x, s) + SubtreeLength(s, *node.a) + SubtreeLength(s, *node.b);
}

using Visit = std::function<void(const Node&)>;

// Every construction over the points in mask: each rooted binary tree, each side at each step.
void Constructions(const std::vector<DPOINT>& pts, unsigned mask, const Visit& visit) {
  if (std::popcount(mask) == 1) {
    visit(Node{pts[std::countr_zero(mask)]});
    return;
  }
  const unsigned low = mask & -mask;
  for (unsigned a = (mask - 1) & mask; a != 0; a = (a - 1) & mask) {
    if (!(a & low)) continue;
    Constructions(pts, a, [&](const Node& na) {
      Constructions(pts, mask ^ a, [&](const Node& nb) {
        visit(Node{Equilateral(na.e, nb.e), &na, &nb});
        visit(Node{Equilateral(nb.e, na.e), &nb, &na});
      });
    });
  }
}

// Shortest tree over mask in which every point of mask is a leaf.
double FullLength(const std::vector<DPOINT>& pts, unsigned mask) {
  const int root = std::countr_zero(mask);
  const unsigned rest = mask ^ (1u << root);
  if (std::popcount(rest) == 1) return Dist(pts[root], pts[std::countr_zero(rest)]);
  double best = std::numeric_limits<double>::infinity();
  Constructions(pts, rest,
                [&](const Node& n) { best = std::min(best, SubtreeLength(pts[root], n)); });
  return best;
}

}  // namespace

double ExhaustiveSteinerLength(const std::vector<DPOINT>& points) {
  const int n = static_cast<int>(points.size());
  if (n > 8) throw std::invalid_argument("ExhaustiveSteinerLength: at most 8 points");
  if (n < 2) return 0.0;
  // best[mask]: a full tree over mask, or two trees over mask sharing exactly one point.
  std::vector<double> best(1u << n, 0.0);
  for (unsigned mask = 1; mask < (1u << n); ++mask) {
    if (std::popcount(mask) < 2) continue;
    double b = FullLength(points, mask);
    for (unsigned t = mask; t != 0; t &= t - 1) {
      const unsigned shared = t & -t;
      const unsigned rest = mask ^ shared;
      for (unsigned a = (rest - 1) & rest; a != 0; a = (a - 1) & rest)
        b = std::min(b, best[a | shared] + best[(rest ^ a) | shared]);
    }
    best[mask] = b;
  }
  return best[(1u << n) - 1];
}

double ExhaustiveSteinerLength(const std::vector<FPOINT>& points) {
  std::vector<DPOINT> d;
  for (const FPOINT& p : points) d.push_back({p.x, p.y});
  return ExhaustiveSteinerLength(d);
}
