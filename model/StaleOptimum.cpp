/*
 * Words the staleness suffix, asking about a running solve only when stale.
 */
#include "model/StaleOptimum.h"

#include "model/QuelvoDoc.h"

std::string StaleOptimumNote(const CQuelvoDoc& doc) {
  if (!doc.m_bOptimalStale) return {};
  return doc.OptimumBeingSolved() ? " (posicion anterior, calculando)" : " (posicion anterior)";
}
