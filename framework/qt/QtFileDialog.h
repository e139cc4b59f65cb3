#pragma once

#include <QString>

#include "framework/Services.h"

class QFileDialog;
class QWidget;

// The open and save dialogs of Qt: the filters in their order, the default extension added to a
// name typed without one, and on saving the question before an existing file is replaced.
// Qt's widget dialog, never the platform's; it reads no file's contents, so no path browsed or
// typed can block it.
class CQtFileDialog : public IFileDialog {
 public:
  explicit CQtFileDialog(QWidget* parent = nullptr) : m_pParent(parent) {}
  void SetParent(QWidget* parent) { m_pParent = parent; }
  std::optional<std::string> Run(const FileDialogRequest& request) override;

  // The Qt form of a filter list: "Ficheros txt (*.txt);;Todos los ficheros (*.*)".
  static QString NameFilters(const FileDialogRequest& request);
  // Sets up `dialog` for `request`; tests inspect the result without running it.
  static void Configure(QFileDialog& dialog, const FileDialogRequest& request);

 private:
  QWidget* m_pParent;
};
