#include "cli/entry.h"

int main(int argc, char** argv) { return zeeman::RunProgram(argc, argv); }
