#include "tests/support/document/DocumentChecks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "spanning/EdgeTable.h"
#include "spanning/Slots.h"
#include "view/QuelvoView.h"

namespace {

// Coordinates up to this size keep every squared distance finite as a 32-bit float.
constexpr double kModerate = 1e18;
constexpr size_t kMaxProblems = 12;

class Report {
 public:
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (m_lines.size() >= kMaxProblems) return;
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    m_lines.emplace_back(buf);
  }
  std::vector<std::string> Take() { return std::move(m_lines); }

 private:
  std::vector<std::string> m_lines;
};

bool IsModerate(const FPOINT& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kModerate &&
         std::fabs(p.y) <= kModerate;
}

bool AllModerate(const FPOINT* points, int count) {
  for (int i = 0; i < count; ++i) {
    if (!IsModerate(points[i])) return false;
  }
  return true;
}

// Checks a four-slot table over `nodes` nodes and returns its number of edges.
int CheckSlots(const std::int16_t* adj, int nodes, const char* name, Report& report) {
  int ends = 0;
  for (int i = 0; i < nodes; ++i) {
    const std::int16_t* slots = adj + 4 * i;
    const int used = CountUsedSlots(slots);
    ends += used;
    for (int s = used; s < kMaxSlots; ++s) {
      if (slots[s] != kNoNode)
        report.Add("%s: node %d slot %d used after an empty one", name, i, s);
    }
    for (int s = 0; s < used; ++s) {
      const int j = slots[s];
      if (j < 0 || j >= nodes) {
        report.Add("%s: node %d slot %d holds %d, not a node below %d", name, i, s, j, nodes);
        continue;
      }
      if (j == i) report.Add("%s: node %d lists itself", name, i);
      for (int t = 0; t < s; ++t) {
        if (slots[t] == j) report.Add("%s: node %d lists %d twice", name, i, j);
      }
      const std::int16_t* back = adj + 4 * j;
      const int backUsed = CountUsedSlots(back);
      if (std::find(back, back + backUsed, static_cast<std::int16_t>(i)) == back + backUsed) {
        report.Add("%s: edge %d-%d is missing at %d", name, i, j, j);
      }
    }
  }
  return ends / 2;
}

// A table with `edges` edges over `nodes` nodes is a spanning tree when it has nodes - 1 edges
// and reaches every node from node 0.
void CheckSpanningTree(const std::int16_t* adj, int nodes, int edges, const char* name,
                       Report& report) {
  if (nodes == 0) return;
  if (edges != nodes - 1) {
    report.Add("%s: %d edges over %d nodes, not a spanning tree", name, edges, nodes);
    return;
  }
  std::vector<bool> seen(nodes, false);
  std::vector<int> stack{0};
  seen[0] = true;
  int reached = 1;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    for (int s = 0; s < CountUsedSlots(adj + 4 * i); ++s) {
      const int j = adj[4 * i + s];
      if (j >= 0 && j < nodes && !seen[j]) {
        seen[j] = true;
        ++reached;
        stack.push_back(j);
      }
    }
  }
  if (reached != nodes) report.Add("%s: only %d of %d nodes are connected", name, reached, nodes);
}

// The Euclidean length of a network, each edge once, in double precision.
double NetworkLength(const CQuelvoDoc& doc, const std::int16_t* adj, int nodes) {
  double total = 0.0;
  for (int i = 0; i < nodes; ++i) {
    for (int s = 0; s < CountUsedSlots(adj + 4 * i); ++s) {
      const int j = adj[4 * i + s];
      if (j > i && j < nodes) {
        total += std::sqrt(SquaredDistance(doc.NodePosition(i), doc.NodePosition(j)));
      }
    }
  }
  return total;
}

void CheckLength(float stored, double expected, int nodes, const char* name, Report& report) {
  if (!std::isfinite(stored)) {
    report.Add("%s: length %g is not finite over finite points", name, static_cast<double>(stored));
    return;
  }
  // Float running totals of square roots of float squared lengths; those flush to 0 below
  // about 1e-22.
  const double tolerance = 1e-4 * expected + nodes * 1e-22;
  if (std::fabs(static_cast<double>(stored) - expected) > tolerance) {
    report.Add("%s: length %.9g, its edges add up to %.9g", name, static_cast<double>(stored),
               expected);
  }
}

void CheckMst(const CQuelvoDoc& doc, bool moderate, Report& report) {
  const int n = doc.m_nPoints;
  const std::int16_t* adj = doc.m_pMstAdj.get();
  const int edges = CheckSlots(adj, n, "MST", report);
  CheckSpanningTree(adj, n, edges, "MST", report);
  int counts[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < n; ++i) ++counts[CountUsedSlots(adj + 4 * i)];
  for (int k = 0; k < 5; ++k) {
    if (counts[k] != doc.m_nDegreeCount[k]) {
      report.Add("MST: %d points have %d neighbours, the count says %d", counts[k], k,
                 doc.m_nDegreeCount[k]);
    }
  }
  if (moderate) CheckLength(doc.m_fMstLength, NetworkLength(doc, adj, n), n, "MST", report);
}

void CheckSteinerNetwork(const CQuelvoDoc& doc, SteinerOrigin origin, bool moderate,
                         Report& report) {
  const int n = doc.m_nPoints;
  const int steiner = doc.m_nSteinerPoints;
  const int nodes = n + steiner;
  if (nodes > kMaxNodes) {
    report.Add("Steiner network: %d nodes, more than the node space holds", nodes);
    return;
  }
  const std::int16_t* adj = doc.m_pSteinerAdj.get();
  const int edges = CheckSlots(adj, nodes, "Steiner network", report);
  CheckSpanningTree(adj, nodes, edges, "Steiner network", report);

  if (origin == SteinerOrigin::kSteinerA1) {
    if (!doc.m_pDegree) {
      report.Add("Steiner A1: no degree array");
    } else {
      for (int i = 0; i < nodes; ++i) {
        const int used = CountUsedSlots(adj + 4 * i);
        if (doc.m_pDegree[i] != used) {
          report.Add("Steiner A1: node %d has %d neighbours, its degree says %d", i, used,
                     doc.m_pDegree[i]);
        }
        if (i >= n && used != 3) {
          report.Add("Steiner A1: Steiner point %d has %d neighbours, not 3", i, used);
        }
      }
    }
    if (steiner > std::max(0, n - 2)) {
      report.Add("Steiner A1: %d Steiner points for %d points", steiner, n);
    }
  } else if (origin == SteinerOrigin::kRandomSearch && doc.m_pDegree) {
    report.Add("random search: the degree array outlived the search");
  }

  if (!moderate) return;
  if (origin == SteinerOrigin::kSteinerA1 && doc.m_nMaxIterations <= 0) {
    if (doc.m_fSteinerLength != 0.0f) {
      report.Add("Steiner A1: length %g after no iteration, not 0",
                 static_cast<double>(doc.m_fSteinerLength));
    }
  } else if (origin != SteinerOrigin::kUnknown) {
    CheckLength(doc.m_fSteinerLength, NetworkLength(doc, adj, nodes), nodes, "Steiner network",
                report);
  } else if (!std::isfinite(doc.m_fSteinerLength)) {
    report.Add("Steiner network: length is not finite over finite points");
  }
}

void CheckContour(const CQuelvoDoc& doc, Report& report) {
  const int n = doc.m_nPoints;
  const int steps = doc.m_nContour;
  if (steps < 1 || steps > n) {
    report.Add("contour: %d steps over %d points, outside its n + 1 entries", steps, n);
    return;
  }
  const std::int16_t* c = doc.m_pContour.get();
  for (int k = 0; k <= steps; ++k) {
    if (c[k] < 0 || c[k] >= n) report.Add("contour: entry %d holds %d, not a point", k, c[k]);
  }
  // The walk turns by float angles, so on a set spread over many orders of magnitude it may
  // pass a point twice; it must still close within its entries.
  if (c[steps] != c[0]) report.Add("contour: ends at %d, not at its start %d", c[steps], c[0]);
}

}  // namespace

std::vector<std::string> CheckDocument(const CQuelvoDoc& doc, SteinerOrigin origin) {
  Report report;
  const int n = doc.m_nPoints;
  if (n < 0 || n > kMaxNodes) report.Add("%d points", n);
  if (n > 0 && !doc.m_pPoints) report.Add("%d points but no point array", n);
  if (doc.m_nSteinerPoints < 0) report.Add("%d Steiner points", doc.m_nSteinerPoints);
  if (doc.m_nSteinerPoints > 0 && !doc.m_pSteinerPoints) {
    report.Add("%d Steiner points but no array", doc.m_nSteinerPoints);
  }
  if (doc.m_pEdgeLength || doc.m_pEdgeKey || doc.m_pLabel) {
    report.Add("a working table outlived its command");
  }
  const std::vector<std::string> early = report.Take();
  if (!early.empty()) return early;

  const bool pointsModerate = AllModerate(doc.m_pPoints.get(), n);
  if (doc.m_pMstAdj) {
    CheckMst(doc, pointsModerate, report);
  } else if (doc.m_fMstLength != 0.0f) {
    report.Add("no MST but its length is %g", static_cast<double>(doc.m_fMstLength));
  }
  if (doc.m_pSteinerAdj) {
    const FPOINT* sp = doc.m_pSteinerPoints.get();
    const int steiner = doc.m_nSteinerPoints;
    // A Steiner point that is no number while the points are finite is a fault in itself.
    for (int k = 0; k < steiner && pointsModerate; ++k) {
      if (!std::isfinite(sp[k].x) || !std::isfinite(sp[k].y)) {
        report.Add("Steiner point %d is at (%g, %g)", k, static_cast<double>(sp[k].x),
                   static_cast<double>(sp[k].y));
        break;
      }
    }
    CheckSteinerNetwork(doc, origin, pointsModerate && AllModerate(sp, steiner), report);
  } else if (doc.m_fSteinerLength != 0.0f) {
    report.Add("no Steiner network but its length is %g",
               static_cast<double>(doc.m_fSteinerLength));
  }
  if (doc.m_pContour) CheckContour(doc, report);
  return report.Take();
}

namespace {

// The field mapping of the view, where it is usable.
struct Mapping {
  bool usable = false;
  double s = 0.0;
  int x0 = 0;
  int y0 = 0;
  int W = 0;
  int H = 0;
  int cw = 0;
  int ch = 0;

  // The pixel of (x, y), when it lies within one client size of the client area.
  bool Pixel(const FPOINT& p, CPoint& out) const { return Pixel(DPOINT{p.x, p.y}, out); }
  bool Pixel(const DPOINT& p, CPoint& out) const {
    const double ox = s * p.x;
    const double oy = s * p.y;
    if (!(std::fabs(ox) < 1e9) || !(std::fabs(oy) < 1e9)) return false;
    out = {x0 + static_cast<int>(ox), y0 - static_cast<int>(oy)};
    return out.x >= -cw && out.x <= 2 * cw && out.y >= -ch && out.y <= 2 * ch;
  }
};

Mapping FieldMapping(const CRect& rc, float width, float height) {
  Mapping m;
  m.cw = rc.right - rc.left;
  m.ch = rc.bottom - rc.top;
  if (m.cw <= 0 || m.ch <= 0) return m;
  const double k08 = static_cast<double>(0.8f);
  const float sx = static_cast<float>(m.cw * k08 / static_cast<double>(width));
  const float sy = static_cast<float>(m.ch * k08 / static_cast<double>(height));
  const float s = sy < sx ? sy : sx;
  if (!(std::isfinite(s) && s > 0.0f)) return m;
  m.s = s;
  const double w = m.s * static_cast<double>(width);
  const double h = m.s * static_cast<double>(height);
  if (!(w >= 0.0 && w < 1e9 && h >= 0.0 && h < 1e9)) return m;
  m.W = static_cast<int>(w);
  m.H = static_cast<int>(h);
  m.x0 = (m.cw - m.W) / 2;
  m.y0 = (m.ch + m.H) / 2;
  m.usable = true;
  return m;
}

using Segment = std::pair<std::pair<int, int>, std::pair<int, int>>;

Segment MakeSegment(CPoint a, CPoint b) {
  return {{a.x, a.y}, {b.x, b.y}};
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kOrange = kFstNetworkColour;
constexpr COLORREF kGreen = kOptimalTreeColour;

// Each expected marker or edge must be among the drawn ones; each drawn one serves once.
class DrawnSet {
 public:
  void Add(COLORREF color, Segment s) { ++m_items[{color, s}]; }
  bool Take(COLORREF color, Segment s) {
    auto it = m_items.find({color, s});
    if (it == m_items.end() || it->second == 0) return false;
    --it->second;
    return true;
  }

 private:
  std::map<std::pair<COLORREF, Segment>, int> m_items;
};

}  // namespace

std::vector<std::string> CheckDrawing(CQuelvoView& view, const CQuelvoDoc& doc) {
  Report report;
  CRecordingDC dc;
  view.OnDraw(&dc);

  for (const CRecordingDC::Call& call : dc.m_calls) {
    for (const CPoint& p : call.points) {
      if (p.x == INT_MIN || p.y == INT_MIN || p.x == INT_MAX || p.y == INT_MAX) {
        report.Add("drawing received (%d, %d), the mark of an invalid conversion", p.x, p.y);
      }
    }
  }
  bool statistics = false;
  for (const CRecordingDC::Call& call : dc.Calls(CRecordingDC::Op::kText)) {
    if (call.text.starts_with("Longitud total MST= ")) statistics = true;
  }
  if (!statistics) report.Add("drawing: no MST length line");

  CRect rc;
  view.GetClientRect(&rc);
  const Mapping m = FieldMapping(rc, doc.m_fWidth, doc.m_fHeight);
  if (!m.usable) return report.Take();

  const std::vector<CRecordingDC::Call> polygons = dc.Calls(CRecordingDC::Op::kPolygon);
  const std::vector<CPoint> frame{
      {m.x0, m.y0}, {m.x0 + m.W, m.y0}, {m.x0 + m.W, m.y0 - m.H}, {m.x0, m.y0 - m.H}};
  if (polygons.empty() || polygons[0].points != frame) {
    report.Add("drawing: the frame is not at (%d, %d) %d x %d", m.x0, m.y0, m.W, m.H);
  }

  DrawnSet markers;
  for (size_t k = 1; k < polygons.size(); ++k) {
    const auto& pts = polygons[k].points;
    if (pts.size() == 4 && polygons[k].pen) {
      const CPoint centre{pts[0].x + 1, pts[0].y + 1};
      const std::vector<CPoint> square{{centre.x - 1, centre.y - 1},
                                       {centre.x + 1, centre.y - 1},
                                       {centre.x + 1, centre.y + 1},
                                       {centre.x - 1, centre.y + 1}};
      if (pts == square) markers.Add(*polygons[k].pen, MakeSegment(centre, centre));
    }
  }
  DrawnSet lines;
  for (const CRecordingDC::Call& call : dc.Calls(CRecordingDC::Op::kLine)) {
    if (call.pen) lines.Add(*call.pen, MakeSegment(call.points[0], call.points[1]));
  }

  const int n = doc.m_nPoints;
  CPoint p;
  CPoint q;
  if (view.m_bShowPoints) {
    for (int i = 0; i < n; ++i) {
      if (m.Pixel(doc.m_pPoints[i], p) && !markers.Take(kBlack, MakeSegment(p, p))) {
        report.Add("drawing: no marker of point %d at (%d, %d)", i, p.x, p.y);
      }
    }
  }
  if (view.m_bShowSteinerPoints) {
    for (int k = 0; k < doc.m_nSteinerPoints; ++k) {
      if (m.Pixel(doc.m_pSteinerPoints[k], p) && !markers.Take(kRed, MakeSegment(p, p))) {
        report.Add("drawing: no marker of Steiner point %d at (%d, %d)", k, p.x, p.y);
      }
    }
  }
  auto checkEdges = [&](const std::int16_t* adj, int nodes, COLORREF color, const char* name) {
    for (int i = 0; i < nodes; ++i) {
      for (int s = 0; s < kMaxSlots; ++s) {
        const int j = adj[4 * i + s];
        if (j <= i || j >= nodes) continue;
        if (m.Pixel(doc.NodePosition(i), p) && m.Pixel(doc.NodePosition(j), q) &&
            !lines.Take(color, MakeSegment(p, q))) {
          report.Add("drawing: no %s edge %d-%d from (%d, %d) to (%d, %d)", name, i, j, p.x, p.y,
                     q.x, q.y);
        }
      }
    }
  };
  // A tree of the FST or exact kind: a marker at each Steiner point and each edge, in its colour.
  auto checkTree = [&](const SteinerTree& tree, COLORREF color, const char* name) {
    const auto node = [&](int k) -> DPOINT {
      if (k < n) return {doc.m_pPoints[k].x, doc.m_pPoints[k].y};
      return tree.steinerPoints[k - n];
    };
    const int nodes = n + static_cast<int>(tree.steinerPoints.size());
    for (size_t k = 0; k < tree.steinerPoints.size(); ++k) {
      if (m.Pixel(tree.steinerPoints[k], p) && !markers.Take(color, MakeSegment(p, p))) {
        report.Add("drawing: no marker of %s Steiner point %zu at (%d, %d)", name, k, p.x, p.y);
      }
    }
    for (const auto& [a, b] : tree.edges) {
      if (a < 0 || b < 0 || a >= nodes || b >= nodes) continue;
      if (m.Pixel(node(a), p) && m.Pixel(node(b), q) && !lines.Take(color, MakeSegment(p, q))) {
        report.Add("drawing: no %s edge %d-%d from (%d, %d) to (%d, %d)", name, a, b, p.x, p.y, q.x,
                   q.y);
      }
    }
  };
  if (view.m_bShowFstNet && doc.m_pFstNetwork) checkTree(*doc.m_pFstNetwork, kOrange, "FST");
  if (view.m_bShowOptimalTree && doc.m_pOptimalTree) {
    checkTree(*doc.m_pOptimalTree, doc.m_bOptimalStale ? kStaleOptimalTreeColour : kGreen,
              "optimal");
  }
  if (view.m_bShowMst && doc.m_pMstAdj) checkEdges(doc.m_pMstAdj.get(), n, kBlack, "MST");
  if (view.m_bShowSteinerNet && doc.m_pSteinerAdj) {
    checkEdges(doc.m_pSteinerAdj.get(), n + doc.m_nSteinerPoints, kRed, "Steiner");
  }
  return report.Take();
}
