#pragma once

#include <QSize>
#include <functional>

#include "framework/CmdTarget.h"

class QPrinter;
class QWidget;
class CQuelvoView;

// The print, preview and setup dialogs, behind an interface so tests can answer them.
class IPrintDialogs {
 public:
  virtual ~IPrintDialogs() = default;
  // The print dialog; true when the user asked to print.
  virtual bool RunPrintDialog(QPrinter& printer, QWidget* parent) = 0;
  // The preview of the pages `paint` draws on the printer it is given.
  virtual void RunPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint,
                          QWidget* parent) = 0;
  // The printer and page setup; true on OK.
  virtual bool RunPrintSetup(QPrinter& printer, QWidget* parent) = 0;
};

// Qt's own dialogs.
class CQtPrintDialogs : public IPrintDialogs {
 public:
  bool RunPrintDialog(QPrinter& printer, QWidget* parent) override;
  void RunPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint,
                  QWidget* parent) override;
  bool RunPrintSetup(QPrinter& printer, QWidget* parent) override;
};

// Screen pixels per inch: a window pixel printed at this resolution has its size on screen.
constexpr int kPrintBaseResolution = 96;

// The printer resolution for a picture of `client` pixels on a page whose printable area is
// `pageInches`: 96 dots per inch, or more when the picture would not fit at 96, so that it
// fills the printable width or height.
int ChoosePrintResolution(QSize client, QSizeF pageInches);

// Prints the one page: sets the resolution for the view's client area, then OnDraw draws the
// view into the page's printable area. Returns false when the printer could not start.
bool PrintView(CQuelvoView& view, QPrinter& printer);
// The same page for a printer that prints into a PDF file: the page is made in memory and the
// file takes it only when every byte is written (it keeps what it held otherwise). Returns
// false when the file could not be written whole.
bool PrintViewToPdfFile(CQuelvoView& view, QPrinter& printer);

// The view's print commands: print with the dialog, print without it (the command line's
// print switch), and the preview.
class CViewPrintCommands : public CCmdTarget {
 public:
  CViewPrintCommands(CQuelvoView& view, QPrinter& printer, std::function<IPrintDialogs&()> dialogs,
                     std::function<QWidget*()> parent)
      : m_view(view),
        m_printer(printer),
        m_dialogs(std::move(dialogs)),
        m_parent(std::move(parent)) {}

  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();
  // Whether the last page sent to a printer came out.
  bool LastPrintSucceeded() const { return m_bPrinted; }

 protected:
  bool DispatchCommand(UINT id) override;
  bool DispatchUpdate(UINT id, CCmdUI& ui) override;

 private:
  void Print();

  CQuelvoView& m_view;
  QPrinter& m_printer;
  std::function<IPrintDialogs&()> m_dialogs;
  std::function<QWidget*()> m_parent;
  bool m_bPrinted = false;
};
