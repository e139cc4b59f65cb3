#pragma once

#include <QIcon>
#include <QImage>

#include "framework/Types.h"

// Toolbar button images are 16 x 15 pixels.
constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;

// The image of the toolbar button of command `id`; a null image for a command without one.
QImage ToolbarImage(UINT id);

// The application icon (the main window's icon and the picture of the About box).
QIcon AppIcon();
