#include "game/plugin.h"

void Plugin_Read_Dir() {}
