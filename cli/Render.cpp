#include "cli/Render.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>

#include "framework/DocView.h"
#include "framework/FileWrite.h"
#include "framework/qt/HeadlessGui.h"
#include "framework/qt/QtDC.h"
#include "model/QuelvoDoc.h"
#include "view/QuelvoView.h"

namespace {

// The client area of a view that exists only to be drawn once.
class FixedWindow : public IViewWindow {
 public:
  FixedWindow(int width, int height) : m_rect{0, 0, width, height} {}
  CRect ClientRect() const override { return m_rect; }
  void Invalidate() override {}

 private:
  CRect m_rect;
};

// A view with its initial layer flags over `doc`, in a client area of width x height.
void PaintView(CQuelvoDoc& doc, QPainter& painter, int width, int height) {
  FixedWindow window(width, height);
  CQuelvoView view;
  view.AttachWindow(&window);
  view.AttachDocument(&doc);
  {
    CQtDC dc(painter);
    view.OnDraw(&dc);
  }
  view.AttachDocument(nullptr);
  view.AttachWindow(nullptr);
}

bool IsSvgName(const std::string& path) {
  return QString::fromStdString(path).endsWith(".svg", Qt::CaseInsensitive);
}

}  // namespace

bool RenderToFile(CQuelvoDoc& doc, const std::string& path, int width, int height,
                  std::string& error) {
  if (!EnsureGuiApplication(error)) return false;
  // The picture is made in memory and then written as a whole: the image writers do not all
  // tell when the file takes fewer bytes than they write.
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  if (IsSvgName(path)) {
    QSvgGenerator svg;
    svg.setOutputDevice(&bytes);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    // The resolution of an image, so text comes out the same size in both.
    svg.setResolution(96);
    svg.setTitle("quelvo");
    QPainter painter;
    if (!painter.begin(&svg)) {
      error = "no se puede escribir " + path;
      return false;
    }
    // The background is erased white first, as the window's is.
    painter.fillRect(0, 0, width, height, Qt::white);
    // Whole coordinates name pixel centres, as they do in an image: lines stay one pixel wide.
    painter.translate(0.5, 0.5);
    PaintView(doc, painter, width, height);
    painter.end();
  } else {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
      error = "no hay memoria para una imagen de " + std::to_string(width) + "x" +
              std::to_string(height);
      return false;
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintView(doc, painter, width, height);
    painter.end();
    if (!image.save(&bytes, "PNG")) {
      error = "no se puede escribir " + path;
      return false;
    }
  }
  const QByteArray& data = bytes.data();
  if (fw::WriteWholeFile(path, std::string_view(data.constData(), data.size())) !=
      fw::WriteResult::kOk) {
    error = "no se puede escribir " + path;
    return false;
  }
  return true;
}
