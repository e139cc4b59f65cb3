#pragma once

#include <QString>
#include <functional>

#include "framework/CmdTarget.h"

class CQuelvoDoc;

// The document's file commands "&Guardar" and "Guardar c&omo...": they write the point table
// of "Exportar puntos...", each coordinate with as many digits as it takes to read back the same
// float, so a saved file opens again with exactly its points.
class CDocFileCommands : public CCmdTarget {
 public:
  // `saved` is told the path of every successful save.
  CDocFileCommands(CQuelvoDoc& doc, std::function<void(const QString&)> saved)
      : m_doc(doc), m_saved(std::move(saved)) {}

  void OnFileSave() { Save(); }
  void OnFileSaveAs() { SaveAs(); }
  // "&Guardar" and "Guardar c&omo...": whether the table was written.
  bool Save();
  bool SaveAs();
  // Before changes would be lost (closing, opening another file): when the document is
  // modified, asks whether to save it first. True when the work may go on: saved, discarded,
  // or nothing to save; false when the user cancelled or the save failed.
  bool SaveModified();
  // Writes the table to `path`; on success the document takes the path and its file name as
  // title. On failure the writer has shown its message and nothing changes.
  bool DoSave(const QString& path);

 protected:
  bool DispatchCommand(UINT id) override;
  bool DispatchUpdate(UINT id, CCmdUI& ui) override;

 private:
  CQuelvoDoc& m_doc;
  std::function<void(const QString&)> m_saved;
};

// The document's title for a file: its name without the directories.
QString DocumentTitleOf(const QString& path);
