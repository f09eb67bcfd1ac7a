// The whole engine layer: the game object and its cores. What the game core, the launcher and
// the plug-ins include.
#pragma once

#include "vorpane/audio.h"
#include "vorpane/config.h"
#include "vorpane/game.h"
#include "vorpane/input.h"
#include "vorpane/video.h"
