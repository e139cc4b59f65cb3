#include "cli/Render.h"

bool RenderToFile(CQuelvoDoc&, const std::string&, int, int, std::string& error) {
  error = "render no disponible todavía";
  return false;
}
