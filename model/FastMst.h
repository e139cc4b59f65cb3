#pragma once

#include "spanning/SpanningOptions.h"

class CQuelvoDoc;

// The MST command's use of the spanning cascade (SolveSpanningNetwork): on success fills m_pMstAdj
// and m_fMstLength as the table method would and returns true; false leaves the document as it was.
bool SolveMstFast(CQuelvoDoc& doc, const CSpanningOptions& options);

// One Kruskal pass of the random search over the points and the current candidates: on success
// fills m_pSteinerAdj, m_pDegree and m_fSteinerLength as BuildSteinerAdjacency would after the
// table and its ordering, and returns true.
bool SolveSteinerPassFast(CQuelvoDoc& doc, const CSpanningOptions& options);
