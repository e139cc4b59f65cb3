#pragma once

#include <cstdint>
#include <functional>

#include "model/Types.h"
#include "solvers/Certificate.h"
#include "solvers/Kruskal.h"
#include "solvers/SpanningOptions.h"

class CQuelvoDoc;

// A candidate table filled as the table method fills it (FillEdgeTable), for the pruned method.
struct CEdgeTableRef {
  float* length;
  std::uint32_t* key;
};

// Exact, without the fast path's proof: orders only the prefix of the table up to `bound` (see
// SortEdgePrefix) and runs the Kruskal pass over it. Returns false, with `net` unspecified, when
// the prefix does not span all nodes; the full method is then needed.
//
// Why a spanning prefix gives the table method's network: the prefix holds every entry of length
// at most `bound`, in the full ordering's order, and the passes' states after it are equal entry
// by entry. Once it spans, the table method refuses every later entry (KruskalOverTable). The
// bound only decides how likely the prefix spans, never the result.
bool PrunedPass(CEdgeTableRef table, int count, float bound, CSpanningNetwork& net);

// The same over a table of its own, filled from `nodes`.
bool PrunedSpanningNetwork(const FPOINT* nodes, int count, float bound, CSpanningNetwork& net);

enum class ESpanningMethod { kFast, kPruned, kFull };

// The cascade every spanning pass takes: the certified fast path; when its candidates' tree spans
// but is not certified, the pruned method with that tree's longest edge as bound (the table
// method's tree then usually lies within it); and when neither delivers, kFull: the caller runs
// the table method itself. `fillTable` is called only for the pruned method and gives the table
// it orders. Counts the way taken in `options.counters`.
ESpanningMethod SolveSpanningNetwork(const FPOINT* nodes, int count,
                                     const CSpanningOptions& options,
                                     const std::function<CEdgeTableRef()>& fillTable,
                                     CSpanningNetwork& net);

// The MST command's use of it: on success fills m_pMstAdj and m_fMstLength as the table method
// would and returns true; false leaves the document as it was. A pruned solve builds the
// candidate table in m_pEdgeLength and m_pEdgeKey, as the table method does.
bool SolveMstFast(CQuelvoDoc& doc, const CSpanningOptions& options);

// One Kruskal pass of the random search over the points and the current candidates: on success
// fills m_pSteinerAdj, m_pDegree and m_fSteinerLength as BuildSteinerAdjacency would after the
// table and its ordering, and returns true. A pruned pass allocates the table (if it is not
// there) and fills it with BuildCombinedEdges.
bool SolveSteinerPassFast(CQuelvoDoc& doc, const CSpanningOptions& options);
