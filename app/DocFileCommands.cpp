/*
 * Saves the document's point table and looks after unsaved changes. Save and SaveAs both end in
 * DoSave, which writes the file first and updates path, title and modified flag only after the
 * write succeeds. Their result passes up through SaveModified, so a failed write or a dialog left
 * without a path returns false there too.
 */
#include "app/DocFileCommands.h"

#include <QFileInfo>
#include <array>

#include "app/UiTables.h"
#include "framework/CommandIds.h"
#include "framework/Services.h"
#include "model/QuelvoDoc.h"

namespace {
constexpr std::array<CommandEntry<CDocFileCommands>, 2> kMessageMap{{
    {ID_FILE_SAVE, &CDocFileCommands::OnFileSave, nullptr},
    {ID_FILE_SAVE_AS, &CDocFileCommands::OnFileSaveAs, nullptr},
}};
}  // namespace

QString DocumentTitleOf(const QString& path) {
  return QFileInfo(path).fileName();
}

bool CDocFileCommands::DispatchCommand(UINT id) {
  return RunCommandMap<CDocFileCommands>(*this, kMessageMap, id);
}

bool CDocFileCommands::DispatchUpdate(UINT id, CCmdUI& ui) {
  return RunUpdateMap<CDocFileCommands>(*this, kMessageMap, id, ui);
}

bool CDocFileCommands::Save() {
  // An empty path means the document has no file yet, so a plain save has to ask for one.
  if (m_doc.GetPathName().empty()) return SaveAs();
  return DoSave(QString::fromStdString(m_doc.GetPathName()));
}

bool CDocFileCommands::SaveAs() {
  FileDialogRequest request;
  request.open = false;
  request.filters = {{kAllFilesFilter, "*.*"}};
  request.promptOverwrite = true;
  const std::optional<std::string> path = fw::FileDialog().Run(request);
  return path && DoSave(QString::fromStdString(*path));
}

bool CDocFileCommands::SaveModified() {
  if (!m_doc.IsModified()) return true;
  switch (fw::MessageBox().AskSaveChanges(m_doc.GetTitle())) {
    case SaveChangesAnswer::kSave:
      return Save();
    case SaveChangesAnswer::kDiscard:
      return true;
    case SaveChangesAnswer::kCancel:
      break;
  }
  return false;
}

bool CDocFileCommands::DoSave(const QString& path) {
  if (!m_doc.ExportPointsTo(path.toStdString(), {kMsgSaveOpen, kMsgSaveWrite},
                            ETableDigits::kExact)) {
    return false;
  }
  // The callback runs last, so it finds the document with its new path and title and no longer
  // modified.
  m_doc.SetPathName(path.toStdString());
  m_doc.SetTitle(DocumentTitleOf(path).toStdString());
  m_doc.SetModifiedFlag(false);
  if (m_saved) m_saved(path);
  return true;
}
