// Placeholder until the module is written.
#include "platform/graph.h"

namespace zeeman {
void UseGraphDevice(GraphDevice*) {}
void InitGraph(int&, int&, std::string_view) {}
int GraphResult() { return kGrNotInitialised; }
std::string_view GraphErrorMsg(int) { return ""; }
int GetMaxX() { return 0; }
int GetMaxY() { return 0; }
void Line(int, int, int, int) {}
void CloseGraph() {}
void CloseGraphics() {}
}  // namespace zeeman
