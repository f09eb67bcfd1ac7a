#include "game/stars.h"

void Stars_Init() {}
void Stars_Draw() {}
void Stars_Quit() {}
