#pragma once

#include <string>

class CQuelvoDoc;

// Draws what the view draws in a client area of width x height pixels, with the view's initial
// layer flags, into a PNG file (or SVG when the name ends in ".svg"). Returns false and sets
// `error` when the file cannot be written.
bool RenderToFile(CQuelvoDoc& doc, const std::string& path, int width, int height,
                  std::string& error);
