#pragma once

#include <string>

class CQuelvoDoc;

// What the optimum's statistics lines add while the tree drawn belongs to the points' previous
// position: " (posicion anterior, calculando)" while the new one is solved in the background,
// " (posicion anterior)" while no solve runs (the layer is hidden); nothing for a fresh tree.
std::string StaleOptimumNote(const CQuelvoDoc& doc);
