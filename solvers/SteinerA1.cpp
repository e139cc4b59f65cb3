/*
 * Changes no document state; OnSolveSteinerA1 returns without calling RunSteinerA1.
 */
#include "model/QuelvoDoc.h"

void CQuelvoDoc::OnSolveSteinerA1() {}
void CQuelvoDoc::RunSteinerA1() {}
