/*
 * Builds the JSON text of a document by appending to a single string, with the keys in a fixed
 * order. Results that have not been computed are recognised by their null pointers and written as
 * null, so the keys are present in every case. Helpers write the repeated shapes: numbers, point
 * lists, adjacency rows and trees.
 */
#include "cli/Json.h"

#include <charconv>
#include <cmath>

#include "model/QuelvoDoc.h"

namespace {

// A number in the shortest form that reads back to the same value of its type; null when it
// is not finite.
template <class Number>
void AppendNumber(std::string& out, Number value) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest form of a double takes at most 24 characters, so 32 are enough. A float is
  // formatted as a float: 0.1f comes out as 0.1, not as the longer digits of its double value.
  char buf[32];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

// The points and edges of a Steiner tree: node indices 0 to n - 1 the points, n and up its own.
void AppendPointsAndEdges(std::string& out, const SteinerTree& tree) {
  // Writes two members without the enclosing braces, so the caller must have opened an object and
  // put the comma before them.
  out += "\"points\":[";
  for (size_t i = 0; i < tree.steinerPoints.size(); ++i) {
    if (i) out += ',';
    out += '[';
    AppendNumber(out, tree.steinerPoints[i].x);
    out += ',';
    AppendNumber(out, tree.steinerPoints[i].y);
    out += ']';
  }
  out += "],\"edges\":[";
  for (size_t e = 0; e < tree.edges.size(); ++e) {
    if (e) out += ',';
    out += '[' + std::to_string(tree.edges[e].first) + ',' + std::to_string(tree.edges[e].second) +
           ']';
  }
  out += ']';
}

void AppendSteinerTree(std::string& out, const SteinerTree& tree) {
  out += "{\"length\":";
  AppendNumber(out, tree.length);
  out += ',';
  AppendPointsAndEdges(out, tree);
  out += ",\"time_ms\":" + std::to_string(tree.timeMs) + "}";
}

// The same shape as a plain tree, with the proven bound, the optimal flag and the FST count added.
// A tree cut short by a time limit can be told by the flag and by a bound below its length.
void AppendOptimalTree(std::string& out, const OptimalSteinerTree& tree) {
  out += "{\"length\":";
  AppendNumber(out, tree.length);
  out += ",\"lower_bound\":";
  AppendNumber(out, tree.lowerBound);
  out += tree.optimal ? ",\"optimal\":true," : ",\"optimal\":false,";
  AppendPointsAndEdges(out, tree);
  out += ",\"fsts\":" + std::to_string(tree.fsts);
  out += ",\"time_ms\":" + std::to_string(tree.timeMs) + "}";
}

void AppendPoints(std::string& out, const FPOINT* points, int count) {
  out += '[';
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    out += '[';
    AppendNumber(out, points[i].x);
    out += ',';
    AppendNumber(out, points[i].y);
    out += ']';
  }
  out += ']';
}

// Each node owns four consecutive slots, so node 2 reads entries 8 to 11. All four are written as
// stored, used or not, and slots must hold 4 * nodes values.
void AppendAdjacency(std::string& out, const std::int16_t* slots, int nodes) {
  out += '[';
  for (int i = 0; i < nodes; ++i) {
    if (i) out += ',';
    out += '[';
    for (int s = 0; s < 4; ++s) {
      if (s) out += ',';
      out += std::to_string(slots[4 * i + s]);
    }
    out += ']';
  }
  out += ']';
}

}  // namespace

std::string DocumentJson(const CQuelvoDoc& doc) {
  std::string out = "{\"width\":";
  AppendNumber(out, doc.m_fWidth);
  out += ",\"height\":";
  AppendNumber(out, doc.m_fHeight);
  out += ",\"points\":";
  // Without a point array the count is forced to 0, giving an empty list whatever m_nPoints says.
  AppendPoints(out, doc.m_pPoints.get(), doc.m_pPoints ? doc.m_nPoints : 0);

  out += ",\"mst\":";
  if (doc.m_pMstAdj) {
    out += "{\"adj\":";
    AppendAdjacency(out, doc.m_pMstAdj.get(), doc.m_nPoints);
    out += ",\"length\":";
    AppendNumber(out, doc.m_fMstLength);
    out += ",\"degree_count\":[";
    // Five counters, for degrees 0 to 4, matching the four slots a node has.
    for (int k = 0; k < 5; ++k) {
      if (k) out += ',';
      out += std::to_string(doc.m_nDegreeCount[k]);
    }
    out += "],\"time_ms\":" + std::to_string(doc.m_dwCalcTime) + "}";
  } else {
    out += "null";
  }

  out += ",\"steiner\":";
  if (doc.m_pSteinerAdj) {
    // Steiner nodes follow the points in the adjacency: 5 points and 2 Steiner points give 7 rows.
    // Without a Steiner array only the points have rows.
    const int steiner = doc.m_pSteinerPoints ? doc.m_nSteinerPoints : 0;
    out += "{\"points\":";
    AppendPoints(out, doc.m_pSteinerPoints.get(), steiner);
    out += ",\"adj\":";
    AppendAdjacency(out, doc.m_pSteinerAdj.get(), doc.m_nPoints + steiner);
    out += ",\"length\":";
    AppendNumber(out, doc.m_fSteinerLength);
    out += "}";
  } else {
    out += "null";
  }

  out += ",\"contour\":";
  if (doc.m_pContour) {
    out += '[';
    // The bound is inclusive, so a count of 4 writes five entries, and the array must hold one
    // more than m_nContour.
    for (int k = 0; k <= doc.m_nContour; ++k) {
      if (k) out += ',';
      out += std::to_string(doc.m_pContour[k]);
    }
    out += ']';
  } else {
    out += "null";
  }

  out += ",\"fst\":";
  if (doc.m_pFstNetwork)
    AppendSteinerTree(out, *doc.m_pFstNetwork);
  else
    out += "null";

  out += ",\"iterations\":" + std::to_string(doc.m_nIterations);
  out += ",\"max_iterations\":" + std::to_string(doc.m_nMaxIterations);
  out += ",\"approx_factor\":";
  AppendNumber(out, doc.m_fApproxFactor);
  // Written from the field directly, even when the steiner member above is null.
  out += ",\"steiner_points\":" + std::to_string(doc.m_nSteinerPoints);
  out += ",\"smt\":";
  if (doc.m_pOptimalTree) {
    AppendOptimalTree(out, *doc.m_pOptimalTree);
  } else {
    out += "null";
  }
  out += "}";
  return out;
}
