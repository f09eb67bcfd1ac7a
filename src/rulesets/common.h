// What the six game modes share: the window's scale and view width, the player slot, sounds that
// stay loaded for the process, and the multiplier line of the modes that keep one. Mode plug-in only.
#pragma once

#include <cstdint>
#include <string>

#include "game/vexa.h"

namespace modes {

/// The window scale: the smaller of height / 1020 and width / 1360 (1 without a video core).
double Window_Scale();
/// The width of the design area as the window shows it: width × 1020 / height.
double View_Width();

/// The player of slot 0, or null (no player kind, or a mode without one).
objects::player* Player();
/// Where things that are placed about the player go: its position, or the arena centre.
void Player_Position(double& x, double& y);

/// A sound kept in the shared table under its file name, loaded the first time it is asked for;
/// null without an audio core.
Vorpane::Audio::Base::Sound* Mode_Sound(const std::string& file);
/// Plays a sound once, if there is one.
void Play_Once(Vorpane::Audio::Base::Sound* sound);
/// Loops a music track, if there is an audio core.
void Play_Music(const std::string& file);

/// Opens the standard 1280 × 960 arena in the given grid colour with the player at its centre,
/// loops the music and sets the starting lives and bombs.
void Open_Arena(Vorpane::Video::Base::Color color, const std::string& music, int8_t start_lives, int8_t start_bombs);

/// The multiplier line's glyph size and place, each taken from the window scale of the moment it
/// is built; a mode keeps one built at its first frame for the rest of the process.
struct Multiplier_Layout {
    Multiplier_Layout();
    float w, h;
    short x, y;
    /// "Multiplier: " and the value, in green.
    void draw(unsigned value) const;
};

/// Puts back inside the walls every object that the physics pushed through them (a crowd spawned
/// on one point can burst through an edge): it would be out of reach for good. Bullets, which end
/// at walls anyway, and objects that do not collide with walls (asteroids wrap) are left alone.
void Hold_In_Arena();

/// An int holding the sum, the far ends of its range where the sum leaves it.
int32_t Add_Held(int32_t a, int64_t b);

} // namespace modes
