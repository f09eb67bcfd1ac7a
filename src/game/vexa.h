// The game core's whole contract: what the launcher and the plug-ins include.
#pragma once

#include "game/error.h"
#include "game/frame.h"
#include "game/state.h"
#include "game/util.h"
#include "vorpane/vorpane.h"
