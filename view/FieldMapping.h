#pragma once

#include <cmath>

#include "framework/Types.h"
#include "geometry/SteinerTree.h"
#include "geometry/Types.h"

// Field coordinates (y upwards) to device pixels (y downwards) in a client area.
//
// The field fills 80 % of the client area along its limiting dimension and is centred in it.
// Every float-to-integer conversion truncates toward zero.
struct FieldMapping {
  int cw = 0;      // client width
  int ch = 0;      // client height
  float s = 0.0f;  // device units per field unit
  int W = 0;       // field width in device units
  int H = 0;       // field height in device units
  int x0 = 0;      // the field's left edge
  int y0 = 0;      // the field's bottom edge
  // False when the field size and the client area give no positive finite scale (a width or
  // height below zero or not a number, both zero, an empty client area). The field then
  // counts as empty and centred: W = H = 0, x0 = cw / 2, y0 = ch / 2.
  bool usable = false;
};

// Only the scale: cw * 0.8 / width against ch * 0.8 / height, the smaller one, a tie going
// to the width's.
float FieldScale(int cw, int ch, float width, float height);

FieldMapping MapField(const CRect& client, float width, float height);

// A field point's pixel before any conversion to int: x0 + trunc(s * x), y0 - trunc(s * y).
// Not finite when the point or the scale is not.
struct PixelPos {
  double x;
  double y;
};
// Inline: the view maps every point it draws, several times over.
inline PixelPos FieldToPixel(const FieldMapping& map, const FPOINT& p) {
  // A product of two floats is exact in double; trunc drops its fraction toward zero.
  return {map.x0 + std::trunc(static_cast<double>(map.s) * p.x),
          map.y0 - std::trunc(static_cast<double>(map.s) * p.y)};
}
// A point computed in double, mapped the same way: the scale widened, the product truncated.
inline PixelPos FieldToPixel(const FieldMapping& map, const DPOINT& p) {
  return {map.x0 + std::trunc(static_cast<double>(map.s) * p.x),
          map.y0 - std::trunc(static_cast<double>(map.s) * p.y)};
}

// Pixels further than this from the origin lie off every device the view draws on; drawing
// keeps to this box, so every coordinate it hands the drawing context fits an int.
constexpr double kPixelLimit = 16777216.0;

// Whether a pixel lies in the drawable box (false for a value that is not finite).
inline bool InPixelBox(const PixelPos& p) {
  return std::fabs(p.x) <= kPixelLimit && std::fabs(p.y) <= kPixelLimit;
}
// The pixel of a point in the drawable box, as integers (the values are integral already).
inline CPoint ToCPoint(const PixelPos& p) {
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// The part of the segment a-b inside the drawable box, as integer end points; false when no
// part of it is inside or an end is not finite. A segment inside the box comes back as it is.
bool ClipToPixelBox(const PixelPos& a, const PixelPos& b, CPoint& from, CPoint& to);
