// Core-only parts of the starfield: the gradient noise that shapes the stars' brightness, and a
// read-only view of the star textures for the core's own tests. Plug-ins never include this.
#pragma once

#include <cstdint>
#include <vector>

#include "game/export.h"
#include "vorpane/video.h"

/// Gradient noise on a lattice of 1024 points. The tables are built by the first noise call,
/// which re-seeds the game's generator with `seed` and draws 7,167 numbers from it.
class VEXA_API Perlin {
public:
    /// Stores the arguments; builds nothing yet.
    Perlin(int octaves, float frequency, float amplitude, int seed);

    /// Noise at a point of one, two or three dimensions; 0 at every lattice point.
    float noise1(float x);
    float noise2(float* v);
    float noise3(float* v);
    /// The sum of `octaves` octaves of noise2 from `amplitude` at `frequency`, each octave at twice
    /// the frequency and half the amplitude of the one before. Leaves v scaled by the last frequency.
    float perlin_noise_2D(float* v);
    /// Builds the permutation and gradient tables from the game's generator as it stands.
    void init();
    void ensureInit();
    /// Scales a 2- or 3-vector to length 1 in place; a zero vector is left as it is.
    void normalize2(float* v);
    void normalize3(float* v);

    static constexpr int B = 1024;
    static constexpr int SIZE = B + B + 2;

    int octaves;
    float frequency;
    float amplitude;
    int seed;
    int perm[SIZE];
    float grad3[SIZE][3];
    float grad2[SIZE][2];
    float grad1[SIZE];
    bool needsInit;
};

/// One window-sized star texture and its twinkle rate (250 to 749).
struct StarTexture {
    Vorpane::Video::Base::Sprite* sprite; ///< owned by the starfield, released through the video core
    float rate;
};

/// The star textures as Stars_Init made them, in drawing order.
VEXA_API const std::vector<StarTexture>& Stars_Textures();
/// Frames drawn by Stars_Draw since the library loaded.
VEXA_API uint32_t Stars_Frame();
