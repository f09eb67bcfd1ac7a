#include "game/effects.h"

void Effects_Init() {}
void Effects_Begin() {}
void Effects_End() {}
void Effects_Quit() {}
