#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The recent-file list: the most recent first, at most `size` entries, kept in the settings
// section `section` as File1, File2, ...
class CRecentFileList {
 public:
  CRecentFileList(QString section, int size) : m_section(std::move(section)), m_nSize(size) {}

  int GetSize() const { return m_nSize; }
  int Count() const { return static_cast<int>(m_files.size()); }
  const QString& operator[](int index) const { return m_files[index]; }

  // Puts `path` (made absolute) at the top, dropping an older entry of the same file.
  void Add(const QString& path);
  void Remove(int index);

  void ReadList(QSettings& settings);
  void WriteList(QSettings& settings) const;

  // The menu text of entry `index`: "&1 " and the file's name when it lies in `currentDir`,
  // otherwise its path shortened to about 30 characters; '&' in names doubled.
  QString MenuText(int index, const QString& currentDir) const;
  // A path cut down to at most `maxLength` characters: the root, "...", and as many of the
  // last components as fit; the file name is always kept whole.
  static QString AbbreviateName(const QString& path, int maxLength);

 private:
  QString m_section;
  int m_nSize;
  QStringList m_files;
};
