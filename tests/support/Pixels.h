#pragma once

#include <QImage>

#include "framework/Types.h"

// The pixel a pen of colour `c` leaves in an image.
inline QRgb PixelOf(COLORREF c) {
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// How many pixels of `image` have `colour`, whatever their alpha.
inline int CountColour(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
  }
  return count;
}
