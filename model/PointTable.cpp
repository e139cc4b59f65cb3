#include "model/PointTable.h"

#include "model/QuelvoDoc.h"

std::string FormatPointTable(const FPOINT*, int) {
  return {};
}

std::variant<std::vector<FPOINT>, std::string> ParsePointTable(std::string_view) {
  return std::string("no implementado");
}

void CQuelvoDoc::OnExportPoints() {}

void CQuelvoDoc::OnImportPoints() {}

bool CQuelvoDoc::ExportPointsTo(const std::string&) {
  return false;
}

bool CQuelvoDoc::ImportPointsFrom(const std::string&) {
  return false;
}
