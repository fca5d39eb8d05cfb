#include "run/entry.h"

int main() { return zeeman::RunProgram(); }
