#include "app/Printing.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

#include "app/Resources.h"
#include "app/framework/CommandIds.h"
#include "app/framework/Services.h"
#include "app/framework/qt/QtDC.h"
#include "view/QuelvoView.h"

namespace {
constexpr const char* kMsgPrintFailed = "No se pudo imprimir: la impresora no está disponible.";
constexpr const char* kMsgNoPrinter = "No hay ninguna impresora instalada.";
}  // namespace

bool CQtPrintDialogs::RunPrintDialog(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

void CQtPrintDialogs::RunPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint,
                                 QWidget* parent) {
  QPrintPreviewDialog dialog(&printer, parent);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&paint](QPrinter* p) { paint(p); });
  dialog.exec();
}

bool CQtPrintDialogs::RunPrintSetup(QPrinter& printer, QWidget* parent) {
  // The setup dialog sets up a printer of the system, not a file.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    fw::AfxMessageBox(kMsgNoPrinter, kAppName);
    return false;
  }
  if (printer.outputFormat() != QPrinter::NativeFormat) {
    printer.setOutputFormat(QPrinter::NativeFormat);
  }
  QPageSetupDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

int ChoosePrintResolution(QSize client, QSizeF pageInches) {
  double needed = kPrintBaseResolution;
  if (pageInches.width() > 0) needed = std::max(needed, client.width() / pageInches.width());
  if (pageInches.height() > 0) needed = std::max(needed, client.height() / pageInches.height());
  return static_cast<int>(std::ceil(needed));
}

bool PrintView(CQuelvoView& view, QPrinter& printer) {
  CRect client;
  view.GetClientRect(&client);
  const QRectF page = printer.pageLayout().paintRect(QPageLayout::Inch);
  printer.setResolution(ChoosePrintResolution(QSize(client.Width(), client.Height()), page.size()));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  {
    CQtDC dc(painter);
    view.OnDraw(&dc);
  }
  return painter.end();
}

bool CViewPrintCommands::DispatchCommand(UINT id) {
  switch (id) {
    case ID_FILE_PRINT:
      OnFilePrint();
      return true;
    case ID_FILE_PRINT_DIRECT:
      OnFilePrintDirect();
      return true;
    case ID_FILE_PRINT_PREVIEW:
      OnFilePrintPreview();
      return true;
    default:
      return false;
  }
}

bool CViewPrintCommands::DispatchUpdate(UINT id, CCmdUI& ui) {
  if (id != ID_FILE_PRINT && id != ID_FILE_PRINT_DIRECT && id != ID_FILE_PRINT_PREVIEW)
    return false;
  ui.Enable(true);
  return true;
}

void CViewPrintCommands::Print() {
  m_bPrinted = PrintView(m_view, m_printer);
  if (!m_bPrinted) fw::AfxMessageBox(kMsgPrintFailed, kAppName);
}

void CViewPrintCommands::OnFilePrint() {
  if (m_dialogs().RunPrintDialog(m_printer, m_parent())) Print();
}

void CViewPrintCommands::OnFilePrintDirect() {
  m_bPrinted = false;
  // A printer set up to write a file needs no installed printer.
  if (m_printer.outputFormat() == QPrinter::NativeFormat &&
      QPrinterInfo::availablePrinters().isEmpty()) {
    fw::AfxMessageBox(kMsgNoPrinter, kAppName);
    return;
  }
  Print();
}

void CViewPrintCommands::OnFilePrintPreview() {
  m_dialogs().RunPreview(
      m_printer,
      [this](QPrinter* printer) {
        if (!PrintView(m_view, *printer)) fw::AfxMessageBox(kMsgPrintFailed, kAppName);
      },
      m_parent());
}
