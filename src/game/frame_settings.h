// The settings that every moving object and every new particle read, read once per frame while
// Game_Loop runs one. Core-only: plug-ins read config themselves.
#pragma once

#include "game/export.h"

/// "grid_mode" of config as a number: the value at the start of the frame while Game_Loop runs
/// one, else the stored value as it is now.
VEXA_API double Frame_Grid_Mode();
/// "splash" of config as a number, the same way.
VEXA_API double Frame_Splash_Level();

/// Holds both values for as long as it lives; Game_Loop keeps one for the whole frame. A change
/// of either setting made during the frame (none of the modes makes one) counts from the next.
class VEXA_API Frame_Settings_Hold {
public:
    Frame_Settings_Hold();
    ~Frame_Settings_Hold();
    Frame_Settings_Hold(const Frame_Settings_Hold&) = delete;
    Frame_Settings_Hold& operator=(const Frame_Settings_Hold&) = delete;

private:
    bool outer; // the hold that took the values; a nested one changes nothing
};
