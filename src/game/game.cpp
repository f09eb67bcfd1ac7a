#include "game/game.h"

void Game_Init() {}
void Game_Loop() {}
void Game_Over() {}
