#pragma once

#include <span>

#include "framework/Types.h"

// A dialog as data: caption, size and controls in dialog units, with the
// font whose metrics give those units their size. Controls come in tab order.
enum class DlgItemKind {
  kDefPushButton,  // the default button: Enter presses it
  kPushButton,
  kEdit,    // bordered, tab stop, scrolls horizontally
  kStatic,  // left-aligned text
  kIcon,    // the picture of icon `iconId`
};

struct DlgItemTemplate {
  DlgItemKind kind;
  int id;  // -1 for controls nobody addresses
  const char* text;
  int x, y, cx, cy;
  bool noPrefix = false;  // static text drawn as it is, '&' included
  UINT iconId = 0;
};

struct DialogTemplate {
  UINT id;
  const char* caption;
  int cx, cy;
  const char* fontFace;
  int pointSize;
  std::span<const DlgItemTemplate> items;
};
