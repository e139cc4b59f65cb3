#include "model/Fermat.h"

#include <cmath>
#include <cstdint>

#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"

FPOINT FarApex(const FPOINT& p, const FPOINT& q, const FPOINT& away) {
  const double mx = (static_cast<double>(p.x) + q.x) * kHalf;
  const double my = (static_cast<double>(p.y) + q.y) * kHalf;
  const float u = static_cast<float>(-kHeightFactor * (static_cast<double>(q.y) - p.y));
  const float v = static_cast<float>(kHeightFactor * (static_cast<double>(q.x) - p.x));
  const FPOINT left{static_cast<float>(mx + u), static_cast<float>(my + v)};
  const FPOINT right{static_cast<float>(mx - u), static_cast<float>(my - v)};
  return SquaredDistance(away, right) > SquaredDistance(away, left) ? right : left;
}

namespace {

// A line y = m x + t through an apex and the opposite node; a vertical one takes the slope 1e8,
// so the division by a zero x difference is never performed.
struct Line {
  double m;
  double t;
};

Line SimpsonLine(const FPOINT& apex, const FPOINT& node) {
  const float dx = static_cast<float>(static_cast<double>(apex.x) - node.x);
  const double m = dx != 0.0f ? (static_cast<double>(apex.y) - node.y) / dx
                              : static_cast<double>(kVerticalSlope);
  return {m, apex.y - m * apex.x};
}

}  // namespace

// Torricelli construction: the intersection of the Simpson lines through the apex on p-q and r,
// and through the apex on p-r and q. Coincident q and r make the lines coincide and give a
// result that is not a number, which fails every gain test.
FPOINT* CQuelvoDoc::FermatPoint(FPOINT* result, int p, int q, int r) {
  const FPOINT P = NodePosition(p);
  const FPOINT Q = NodePosition(q);
  const FPOINT R = NodePosition(r);
  const Line first = SimpsonLine(FarApex(P, Q, R), R);
  const Line second = SimpsonLine(FarApex(P, R, Q), Q);
  const float x = static_cast<float>((second.t - first.t) / (first.m - second.m));
  const float y = static_cast<float>(first.m * x + first.t);
  result->x = x;
  result->y = y;
  return result;
}

// Compares the star from (x, y) to k, a, b with the two edges k-a, k-b by sums of squares.
// Returns -1 when it is no gain (equal sums included), else the root of the star's sum; a
// position that is not a number gives a result that is not a number either.
double CQuelvoDoc::SteinerGain(int k, int a, int b, float x, float y) {
  const FPOINT K = NodePosition(k);
  const FPOINT A = NodePosition(a);
  const FPOINT B = NodePosition(b);
  const FPOINT S{x, y};
  const float oldSum = static_cast<float>(
      static_cast<double>(static_cast<float>(SquaredDistance(K, B))) + SquaredDistance(K, A));
  const float pair = static_cast<float>(
      SquaredDistance(S, A) + static_cast<double>(static_cast<float>(SquaredDistance(S, B))));
  const double newSum = SquaredDistance(S, K) + static_cast<double>(pair);
  if (newSum >= oldSum) return kNoGain;
  return std::sqrt(newSum);
}

float CQuelvoDoc::StarLength(int k) {
  const FPOINT K = NodePosition(k);
  const int count = m_pDegree[k];
  FPOINT neighbours[4];
  for (int s = 0; s < count; ++s) neighbours[s] = NodePosition(m_pSteinerAdj[4 * k + s]);
  float sum = 0.0f;
  for (int s = 0; s < count; ++s) {
    sum = static_cast<float>(static_cast<double>(sum) + SquaredDistance(K, neighbours[s]));
  }
  return sum;
}

// Each edge is counted once, from its lower-numbered end.
void CQuelvoDoc::SteinerNetworkLength() {
  const int nodes = m_nPoints + m_nSteinerPoints;
  const std::int8_t* degree = m_pDegree.get();
  const std::int16_t* adj = m_pSteinerAdj.get();
  float total = 0.0f;
  for (int i = 0; i < nodes; ++i) {
    const FPOINT from = NodePosition(i);
    for (int s = 0; s < degree[i]; ++s) {
      const int j = adj[4 * i + s];
      if (j > i) {
        total = static_cast<float>(static_cast<double>(total) +
                                   std::sqrt(SquaredDistance(from, NodePosition(j))));
      }
    }
  }
  m_fSteinerLength = total;
}
