#pragma once

class CQuelvoDoc;

// Gives the document a fresh m_pEdgeLength and m_pEdgeKey for the pairs of `nodes` nodes,
// reserving their memory first.
void ReplaceEdgeTable(CQuelvoDoc& doc, int nodes);
// The same unless both already exist.
void AllocateEdgeTable(CQuelvoDoc& doc, int nodes);
