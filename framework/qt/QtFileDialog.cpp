#include "framework/qt/QtFileDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QTreeView>

namespace {

QString DialogWord(const char* english, const char* spanish) {
  const QString word = QCoreApplication::translate("QFileDialog", english);
  return word == QLatin1String(english) ? QString::fromUtf8(spanish) : word;
}

// The dialog's first size, wide enough for its detail columns.
constexpr QSize kDialogSize(880, 500);

// Icons and type names from what a file is and what it is called, never from what it holds.
// Qt's own provider asks the MIME database, which reads the first bytes of a file whose name
// does not settle its type, and the dialog asks it for every file of a folder it shows (on the
// user-interface thread too, as a typed path is completed): a read of a file such as
// /proc/kmsg never returns, and the window froze for good.
class CNameOnlyIconProvider : public QFileIconProvider {
 public:
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    if (info.isDir()) return icon(Folder);
    return icon(File);
  }
  // Qt's own provider names folders and drives in English whatever the catalogue: the dialog's
  // Spanish words are used instead (Qt's, or these when its catalogue is not installed).
  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) return DialogWord("Drive", "Unidad");
    if (info.isDir()) return DialogWord("Folder", "Carpeta");
    if (!info.isFile()) return DialogWord("Unknown", "Desconocido");
    const QMimeType mime = m_mimeTypes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

 private:
  QMimeDatabase m_mimeTypes;
};

}  // namespace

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
  // No file's contents are read while the user browses or types: not for its icon, its type or
  // a folder's own icon.
  static CNameOnlyIconProvider nameOnly;
  nameOnly.setOptions(QAbstractFileIconProvider::DontUseCustomDirectoryIcons);
  dialog.setIconProvider(&nameOnly);
  dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
  // The detail columns take the width of what they show (the rows in sight), the name the rest,
  // so that no type or date is cut at the first size.
  dialog.resize(dialog.sizeHint().expandedTo(kDialogSize));
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

std::optional<std::string> CQtFileDialog::Run(const FileDialogRequest& request) {
  QFileDialog dialog(m_pParent);
  Configure(dialog, request);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}
