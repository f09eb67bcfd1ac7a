// The three functions by which each object kind registers: its create function, its preload step
// and its graphics reset. The records name them; each kind's own source defines them.
#pragma once

#include "game/vexa.h"

namespace unitpak {

// In the order of the registration records.
objects::base* Pinwheel_Create(float x, float y);
bool Pinwheel_Preload(int step);
void Pinwheel_Reset();

objects::base* Button_Create(float x, float y);
bool Button_Preload(int step);
void Button_Reset();

objects::base* Spinner_Create(float x, float y);
bool Spinner_Preload(int step);
void Spinner_Reset();

objects::base* Snake_Create(float x, float y);
bool Snake_Preload(int step);
void Snake_Reset();

objects::base* Splitter_Small_Create(float x, float y);
bool Splitter_Small_Preload(int step);
void Splitter_Small_Reset();

objects::base* Bullet_Create(float x, float y);
bool Bullet_Preload(int step);
void Bullet_Reset();

objects::base* Asteroid_Create(float x, float y);
bool Asteroid_Preload(int step);
void Asteroid_Reset();

objects::base* Splitter_Create(float x, float y);
bool Splitter_Preload(int step);
void Splitter_Reset();

objects::base* Turret_Create(float x, float y);
bool Turret_Preload(int step);
void Turret_Reset();

objects::base* Diamond_Create(float x, float y);
bool Diamond_Preload(int step);
void Diamond_Reset();

objects::base* Dodger_Create(float x, float y);
bool Dodger_Preload(int step);
void Dodger_Reset();

objects::base* Vortex_Create(float x, float y);
bool Vortex_Preload(int step);
void Vortex_Reset();

objects::base* Quark_Create(float x, float y);
bool Quark_Preload(int step);
void Quark_Reset();

objects::base* Bomb_Create(float x, float y);
bool Bomb_Preload(int step);
void Bomb_Reset();

objects::base* Proton_Create(float x, float y);
bool Proton_Preload(int step);
void Proton_Reset();

objects::base* Player_Create(float x, float y);
bool Player_Preload(int step);
void Player_Reset();

/// Defines, inside namespace unitpak, the three functions of a kind whose class has the statics
/// preload and resetGraphics and a constructor (float x, float y). Needs objects/common.h.
#define UNITPAK_RECORD_FUNCTIONS(Prefix, Class)                                              \
    objects::base* Prefix##_Create(float x, float y) { return Kind_Create<Class>(x, y); } \
    bool Prefix##_Preload(int step) { return Class::preload(step); }                      \
    void Prefix##_Reset() { Class::resetGraphics(); }

} // namespace unitpak
