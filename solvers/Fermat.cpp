/*
 * Returns fixed values and touches no document state; FermatPoint leaves the caller's point
 * unwritten.
 */
#include "model/QuelvoDoc.h"

FPOINT* CQuelvoDoc::FermatPoint(FPOINT* result, int, int, int) {
  return result;
}
double CQuelvoDoc::SteinerGain(int, int, int, float, float) {
  return -1.0;
}
float CQuelvoDoc::StarLength(int) {
  return 0.0f;
}
void CQuelvoDoc::SteinerNetworkLength() {}
