/*
 * Keeps recent paths as absolute strings without duplicates, newest first, and turns them into
 * menu texts. ReadList fills the list from the settings and WriteList stores it back; in between,
 * Add and Remove change only memory.
 */
#include "app/RecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
constexpr int kMaxDisplayLength = 30;
QString EntryKey(int index) {
  return QStringLiteral("File%1").arg(index + 1);
}
}  // namespace

void CRecentFileList::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Removing before prepending moves a known path to the top instead of listing it twice.
  m_files.removeAll(absolute);
  m_files.prepend(absolute);
  while (m_files.size() > m_nSize) m_files.removeLast();
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < m_files.size()) m_files.removeAt(index);
}

void CRecentFileList::ReadList(QSettings& settings) {
  m_files.clear();
  settings.beginGroup(m_section);
  for (int i = 0; i < m_nSize; ++i) {
    const QString path = settings.value(EntryKey(i)).toString();
    // Gaps and repeats in the stored keys are skipped, so File1 and File3 alone become entries 0
    // and 1.
    if (!path.isEmpty() && !m_files.contains(path)) m_files.append(path);
  }
  settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
  settings.beginGroup(m_section);
  for (int i = 0; i < m_nSize; ++i) {
    if (i < m_files.size()) {
      settings.setValue(EntryKey(i), m_files[i]);
    } else {
      // Keys beyond the current count are deleted, or removed entries would return at the next
      // read.
      settings.remove(EntryKey(i));
    }
  }
  settings.endGroup();
}

QString CRecentFileList::AbbreviateName(const QString& path, int maxLength) {
  if (path.size() <= maxLength) return path;
  const QString ellipsis = QStringLiteral("...");
  const QString root = path.startsWith('/') ? QStringLiteral("/") : QString();
  const QStringList parts = path.mid(root.size()).split('/', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return path;
  QString tail = parts.last();
  // A name too long even alone is returned whole, beyond maxLength.
  if (root.size() + ellipsis.size() + 1 + tail.size() > maxLength) return tail;
  // With a limit of 30, /home/datos/proyectos/redes/puntos.txt becomes /.../redes/puntos.txt (21
  // characters); adding proyectos would make 31.
  for (int i = static_cast<int>(parts.size()) - 2; i >= 0; --i) {
    const QString longer = parts[i] + '/' + tail;
    if (root.size() + ellipsis.size() + 1 + longer.size() > maxLength) break;
    tail = longer;
  }
  return root + ellipsis + '/' + tail;
}

QString CRecentFileList::MenuText(int index, const QString& currentDir) const {
  const QFileInfo info(m_files[index]);
  QString name = QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(currentDir)
                     ? info.fileName()
                     : AbbreviateName(m_files[index], kMaxDisplayLength);
  name.replace('&', QStringLiteral("&&"));
  return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}
