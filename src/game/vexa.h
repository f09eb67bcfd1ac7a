// The game core's whole contract: what the launcher and the plug-ins include.
#pragma once

#include "game/camera.h"
#include "game/effects.h"
#include "game/error.h"
#include "game/game.h"
#include "game/grid.h"
#include "game/menu.h"
#include "game/object.h"
#include "game/player.h"
#include "game/plugin.h"
#include "game/splash.h"
#include "game/stars.h"
#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"
#include "rulesets/base.h"
#include "vorpane/vorpane.h"
