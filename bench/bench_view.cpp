#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "framework/qt/HeadlessGui.h"
#include "framework/qt/QtDC.h"
#include "framework/testing/Fakes.h"
#include "model/QuelvoDoc.h"
#include "view/QuelvoView.h"

namespace {

// A generated 1 x 1 field with its MST and a Steiner A1 network, shown in an 800 x 600 view.
struct DragScene {
  explicit DragScene(int points) {
    fw::SetFixedSeed(7u);
    doc.GeneratePoints(points);
    doc.OnSolveMst();
    doc.m_nMaxIterations = 20;
    doc.RunSteinerA1();
    view.AttachWindow(&window);
    view.AttachDocument(&doc);
    image.fill(Qt::white);
  }

  void Repaint() {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    CQtDC dc(painter);
    view.OnDraw(&dc);
  }

  CFakeServices services;
  CQuelvoDoc doc;
  CFakeViewWindow window{{0, 0, 800, 600}};
  CQuelvoView view;
  QImage image{800, 600, QImage::Format_RGB32};
};

bool NeedGui(benchmark::State& state) {
  std::string error;
  if (EnsureGuiApplication(error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// One drag step: MovePoint (which re-solves the MST and Steiner A1) and one repaint.
void BM_DragStep(benchmark::State& state) {
  if (!NeedGui(state)) return;
  DragScene scene(static_cast<int>(state.range(0)));
  if (!scene.doc.m_pMstAdj || !scene.doc.m_pSteinerAdj) {
    state.SkipWithError("no MST or Steiner network");
    return;
  }
  float dx = 0.002f;
  for (auto _ : state) {
    scene.doc.MovePoint(0, dx, 0.0f);
    dx = -dx;  // back and forth, so the field stays the same
    scene.Repaint();
  }
  state.counters["steiner_points"] = scene.doc.m_nSteinerPoints;
}
BENCHMARK(BM_DragStep)->Arg(1000)->Unit(benchmark::kMillisecond);

// The repaint alone, for the share the drawing takes of a drag step.
void BM_Repaint(benchmark::State& state) {
  if (!NeedGui(state)) return;
  DragScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Repaint();
}
BENCHMARK(BM_Repaint)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
