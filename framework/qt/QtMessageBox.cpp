/*
 * Each call builds its own QMessageBox on the stack, over the window BoxParent picks at that
 * moment, and blocks in exec() until the user answers. The two questions turn the button that
 * exec() returns into the caller's answer. Nothing is kept between calls but the fallback parent.
 */
#include "framework/qt/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

QWidget* CQtMessageBox::BoxParent() const {
  // A modal dialog blocks input to the other windows, so it is asked for before the active one.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return m_pFallbackParent;
}

void CQtMessageBox::Show(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok, BoxParent());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

SaveChangesAnswer CQtMessageBox::AskSaveChanges(const std::string& title) {
  QMessageBox box(
      QMessageBox::Warning, QString::fromUtf8(fw::kAppTitle),
      QStringLiteral("¿Desea guardar los cambios de %1?").arg(QString::fromStdString(title)),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, BoxParent());
  // The title is put into the text, so a document called "<b>x</b>" must show as typed, not as
  // markup.
  box.setTextFormat(Qt::PlainText);
  // The words of the buttons do not depend on Qt's catalogue being installed, nor on the
  // desktop's idea of a discard button.
  box.button(QMessageBox::Save)->setText(QStringLiteral("Guardar"));
  box.button(QMessageBox::Discard)->setText(QStringLiteral("No guardar"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveChangesAnswer::kSave;
    case QMessageBox::Discard:
      return SaveChangesAnswer::kDiscard;
    // Closing the box or pressing Escape also returns Cancel, through the escape button set above.
    default:
      return SaveChangesAnswer::kCancel;
  }
}

bool CQtMessageBox::AskYesNo(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, BoxParent());
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Sí"));
  box.button(QMessageBox::No)->setText(QStringLiteral("No"));
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  // Closing the box counts as No, so only the Yes button gives true.
  return box.exec() == QMessageBox::Yes;
}
