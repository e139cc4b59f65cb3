#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "model/Types.h"

class CQuelvoDoc;

// The spanning network of a Kruskal pass in its four-slot form: node i holds its neighbours in
// slots 4i to 4i + 3 in the order their edges were accepted, -1 after them.
struct CSpanningNetwork {
  std::vector<std::int16_t> adjacency;
  std::vector<std::int8_t> degree;  // used slots per node
  float total = 0.0f;               // lengths summed in acceptance order, rounded at each step
  float longest = 0.0f;             // longest squared length taken
  int edges = 0;
};

// What the fast path concluded.
enum class ECertificate {
  kCertified,         // the network is the table method's result, bit for bit
  kNotSpanning,       // the candidates did not give a spanning tree
  kEqualAtNode,       // a node holds two edges of equal length
  kPairNotLonger,     // some pair outside the tree is not longer than its bound
  kWorkCap,           // checking the pairs took too long
  kUnsupportedInput,  // a coordinate or a length that is not finite
};

// Fast path over `count` node positions: candidate edges from a Delaunay triangulation of the
// distinct locations plus a zero-length edge from every further copy of a location to its first
// node, a Kruskal pass over them with the four-neighbour rule, then a certificate that the table
// method (every pair, its tie order, the same rule) gives exactly this network. Only a
// certified network is the result; otherwise `net` still holds the candidates' tree.
ECertificate CertifiedSpanningNetwork(const FPOINT* nodes, int count, CSpanningNetwork& net);

// Exact, without the fast path's proof: builds the whole candidate table as the table method
// does, orders only the prefix up to `bound` (see SortEdgePrefix) and runs the Kruskal pass over
// it. Returns false, with `net` unspecified, when the prefix does not span all nodes; the full
// method is then needed.
bool PrunedSpanningNetwork(const FPOINT* nodes, int count, float bound, CSpanningNetwork& net);

enum class ESpanningMethod { kFast, kPruned, kFull };

// The fast path, then the pruned method with the candidates' longest edge as bound. Returns
// which of them delivered `net`, or kFull when neither did and the caller must run the table
// method itself.
ESpanningMethod SolveSpanningNetwork(const FPOINT* nodes, int count, CSpanningNetwork& net);

// The MST command's use of it: on success fills m_pMstAdj and m_fMstLength as the table method
// would and returns true; false leaves the document as it was. A pruned solve builds the
// candidate table in m_pEdgeLength and m_pEdgeKey, as the table method does.
bool SolveMstFast(CQuelvoDoc& doc);

// One Kruskal pass of the random search over the points and the current candidates: on success
// fills m_pSteinerAdj, m_pDegree and m_fSteinerLength as BuildSteinerAdjacency would after the
// table and its ordering, and returns true. A pruned pass allocates the table (if it is not
// there) and fills it with BuildCombinedEdges.
bool SolveSteinerPassFast(CQuelvoDoc& doc);

// Allocates m_pEdgeLength and m_pEdgeKey for the pairs of `nodes` nodes unless both exist.
void AllocateEdgeTable(CQuelvoDoc& doc, int nodes);

// --- Controls for tests and benchmarks ---

// Makes SolveSpanningNetwork answer kFull at once, so callers run the table method.
void SetForceFullMethod(bool force);
bool ForceFullMethod();

// Candidate edges (a, b) for which the hook returns true are left out of the fast path. It can
// only make the certificate fail, never change a result.
void SetCandidateDropHook(std::function<bool(int a, int b)> hook);

// The pair check walks the Delaunay triangulation until more than `locations` locations are in
// reach, then searches boxes over the tree's merge order; 0 sends every search to the boxes, a
// huge limit keeps every search on the walk. Both give the same verdicts.
void SetPairCheckWalkLimit(int locations);

struct CSpanningCounters {
  int fast = 0;
  int pruned = 0;
  int full = 0;
};
// How often SolveSpanningNetwork took each way since the last reset.
CSpanningCounters& SpanningCounters();
