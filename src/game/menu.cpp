#include "game/menu.h"

void Main_Menu() {}
void Pause_Menu() {}
void Menu_Goto(uint16_t) {}
