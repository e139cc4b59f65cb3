/*
 * Defines the contour solve's methods with bodies that change nothing and return zero.
 */
#include "model/QuelvoDoc.h"

void CQuelvoDoc::OnSolveContour() {}
int CQuelvoDoc::FindTopPoint() {
  return 0;
}
double CQuelvoDoc::DirectionAngle(int, int) {
  return 0.0;
}
void CQuelvoDoc::ComputeTurnAngles(int, float*, float) {}
int CQuelvoDoc::SelectContourPoint(int, const float*) {
  return 0;
}
