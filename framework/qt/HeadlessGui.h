#pragma once

#include <string>

// Makes sure a QGuiApplication exists, so images, fonts and SVG files can be painted without a
// window: when there is none yet it creates one (a QApplication) that lives until the process ends,
// on the offscreen platform unless QT_QPA_PLATFORM names another. Returns false and sets `error`
// when the running application is not a GUI one.
bool EnsureGuiApplication(std::string& error);
