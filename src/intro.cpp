// The start-up logo animation. Until the logo is drawn it shows nothing and returns at once.
#include "launcher.h"

void Intro_Play() {}
