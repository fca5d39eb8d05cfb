// Placeholder until the module is written.
#include "display/graphics.h"

namespace zeeman {
int MaxX, MaxY, MidX, MidY;
void OpenGraphics() {}
}  // namespace zeeman
