#include "app/Printing.h"

#include <QBuffer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <string>

#include "app/UiTables.h"
#include "framework/CommandIds.h"
#include "framework/FileWrite.h"
#include "framework/Services.h"
#include "framework/qt/QtDC.h"
#include "view/QuelvoView.h"

namespace {
constexpr const char* kMsgPrintFailed = "No se pudo imprimir: la impresora no está disponible.";
constexpr const char* kMsgNoPrinter = "No hay ninguna impresora instalada.";
constexpr const char* kMsgPdfWrite = "No se pudo escribir el fichero PDF";

// The resolution that fits the view's client area on the page.
void SetPageResolution(CQuelvoView& view, QPrinter& printer) {
  CRect client;
  view.GetClientRect(&client);
  const QRectF page = printer.pageLayout().paintRect(QPageLayout::Inch);
  printer.setResolution(ChoosePrintResolution(QSize(client.Width(), client.Height()), page.size()));
}

// The font the view's window draws its text in, sized in the window's pixels. The page is laid
// out in device units as the window is in pixels, so text of that many units keeps the screen's
// proportions against the picture at any window size and printer resolution; the printer's
// own font, sized in points, grows with the resolution and covered the picture.
QFont ScreenFont() {
  QFont font = QGuiApplication::font();
  font.setPixelSize(QFontInfo(font).pixelSize());
  return font;
}

bool DrawView(CQuelvoView& view, QPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  painter.setFont(ScreenFont());
  {
    CQtDC dc(painter);
    view.OnDraw(&dc);
  }
  return painter.end();
}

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
  SetPageResolution(view, printer);
  return DrawView(view, printer);
}

bool PrintViewToPdfFile(CQuelvoView& view, QPrinter& printer) {
  SetPageResolution(view, printer);
  // The page is made in memory and the file written as a whole: the printer's own PDF
  // output does not notice a file that takes fewer bytes than it writes.
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&bytes);
    pdf.setPdfVersion(printer.pdfVersion());
    pdf.setTitle(printer.docName());
    pdf.setCreator(printer.creator());
    pdf.setPageLayout(printer.pageLayout());
    pdf.setResolution(printer.resolution());
    if (!DrawView(view, pdf)) return false;
  }
  const QByteArray& data = bytes.data();
  return fw::WriteWholeFile(printer.outputFileName().toStdString(),
                            std::string_view(data.constData(), data.size())) ==
         fw::WriteResult::kOk;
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
  const bool pdfFile =
      m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty();
  m_bPrinted = pdfFile ? PrintViewToPdfFile(m_view, m_printer) : PrintView(m_view, m_printer);
  if (m_bPrinted) return;
  // A file that cannot be written is no missing printer: the message names the file.
  if (pdfFile) {
    fw::AfxMessageBox(std::string(kMsgPdfWrite) + "\n" + m_printer.outputFileName().toStdString(),
                      kAppName);
  } else {
    fw::AfxMessageBox(kMsgPrintFailed, kAppName);
  }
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
