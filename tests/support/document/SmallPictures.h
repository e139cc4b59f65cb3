#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "model/QuelvoDoc.h"

// The picture sizes of the small-picture tests: every size from 1 x 1 to 6 x 6 (under five
// pixels a side leaves the drawing context no inside) and the one-pixel strips.
inline std::vector<std::pair<int, int>> SmallPictureSizes() {
  std::vector<std::pair<int, int>> sizes;
  for (int w = 1; w <= 6; ++w)
    for (int h = 1; h <= 6; ++h) sizes.emplace_back(w, h);
  sizes.emplace_back(800, 1);
  sizes.emplace_back(1, 600);
  return sizes;
}

// Documents whose drawing reaches past a small picture: a line across the field and past both
// its sides, a line below the field, and a generated field with every layer. The caller fixes
// the seed and installs the services.
inline std::vector<std::unique_ptr<CQuelvoDoc>> SmallPictureDocuments() {
  std::vector<std::unique_ptr<CQuelvoDoc>> docs;
  auto line = [&docs](float x0, float y0, float x1, float y1) {
    auto& doc = *docs.emplace_back(std::make_unique<CQuelvoDoc>());
    doc.AddPoint(x0, y0);
    doc.AddPoint(x1, y1);
    doc.OnSolveMst();
  };
  line(-2.0f, 0.0f, 2.0f, 0.0f);
  line(0.0f, -2.0f, 10.0f, -2.0f);
  auto& field = *docs.emplace_back(std::make_unique<CQuelvoDoc>());
  field.GeneratePoints(60);
  field.OnSolveMst();
  field.RunSteinerA1();
  field.OnSolveContour();
  return docs;
}
