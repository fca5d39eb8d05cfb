#include "run/entry.h"

int zeeman::RunProgram() { return 0; }
