// The program's entry.
#include "launcher.h"

int main(int, char**) { return Launcher_Main(); }
