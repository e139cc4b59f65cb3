#include "framework/qt/QtFileDialog.h"

#include <QFileDialog>

QString CQtFileDialog::NameFilters(const FileDialogRequest& request) {
  QStringList filters;
  for (const FileFilter& f : request.filters) {
    QString description = QString::fromStdString(f.description);
    QString pattern = QString::fromStdString(f.pattern);
    // "*.*" means every file where it comes from; here it would hide every file without an
    // extension (a table saved as "campo"), so it becomes "*", in the text shown too.
    if (pattern == QLatin1String("*.*")) {
      pattern = QStringLiteral("*");
      description.replace(QLatin1String("(*.*)"), QLatin1String("(*)"));
    }
    // Qt reads the patterns from the parentheses at the end of the text.
    if (!description.endsWith(')')) description += " (" + pattern + ")";
    filters << description;
  }
  return filters.join(";;");
}

void CQtFileDialog::Configure(QFileDialog& dialog, const FileDialogRequest& request) {
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, request.open || !request.promptOverwrite);
  if (!request.filters.empty()) dialog.setNameFilter(NameFilters(request));
  dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
}

std::optional<std::string> CQtFileDialog::Run(const FileDialogRequest& request) {
  QFileDialog dialog(m_pParent);
  Configure(dialog, request);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}
