// Frame functions whose subsystems are not in the core yet: they do nothing, so the launcher's
// loop runs end to end meanwhile.
#include "game/frame.h"

void Game_Loop() {}
void Main_Menu() {}
void Pause_Menu() {}
void Menu_Goto(uint16_t) {}
void Object_Preload() {}
void Plugin_Read_Dir() {}
void Stars_Init() {}
void Stars_Quit() {}
void Effects_Init() {}
void Effects_Begin() {}
void Effects_End() {}
void Effects_Quit() {}
