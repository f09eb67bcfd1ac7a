// Symbol visibility for the game core: what libvexa exports to the launcher and the plug-ins.
#pragma once

#define VEXA_API __attribute__((visibility("default")))
