/*
 * Does nothing when called: no body here reads or changes the document.
 */
#include "model/QuelvoDoc.h"

void CQuelvoDoc::OnSolveRandomSteiner() {}
void CQuelvoDoc::ScatterCandidates() {}
void CQuelvoDoc::BuildCombinedEdges() {}
void CQuelvoDoc::BuildSteinerAdjacency() {}
void CQuelvoDoc::KeepDegree3Candidates() {}
