#pragma once

#include <string_view>

#include "framework/Types.h"

// Text alignment flags of TextOut.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;

// A solid pen one device unit wide.
struct CPen {
  COLORREF color = 0;
};

// The drawing primitives the view uses. One implementation paints on a window, a printer
// page, a preview or an image; another records every call for tests.
class CDC {
 public:
  virtual ~CDC() = default;
  // Selects `pen` and returns the pen it replaces (null when none was selected).
  virtual const CPen* SelectPen(const CPen* pen) = 0;
  // Closed polygon outlined with the current pen and filled with the current brush.
  virtual void Polygon(const CPoint* points, int count) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // Line from the current position to (x, y), leaving out the end pixel; (x, y) becomes current.
  virtual void LineTo(int x, int y) = 0;
  // Returns the previous alignment.
  virtual UINT SetTextAlign(UINT flags) = 0;
  // Text anchored at (x, y) according to the current alignment.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
};
