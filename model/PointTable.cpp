#include "model/QuelvoDoc.h"

void CQuelvoDoc::OnExportPoints() {}

void CQuelvoDoc::OnImportPoints() {}
