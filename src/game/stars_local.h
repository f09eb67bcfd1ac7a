// Core-only parts of the starfield: the gradient noise that shapes the stars' brightness, and a
// read-only view of the star layers for the core's own tests. Plug-ins never include this.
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

/// One star: a window pixel and its brightness (the alpha it is drawn with at full twinkle).
struct Star {
    int32_t x, y;
    uint8_t alpha;
};

/// One layer of stars and its twinkle rate (250 to 749). No two stars of a layer share a pixel.
struct StarLayer {
    std::vector<Star> stars;
    float rate;
};

/// The layers as Stars_Init made them, in drawing order.
VEXA_API const std::vector<StarLayer>& Stars_Layers();
/// Frames drawn by Stars_Draw since the library loaded.
VEXA_API uint32_t Stars_Frame();

/// What one frame of the starfield puts on the window: each layer's twinkle and its shift in
/// window pixels, and every star as a point of its own alpha (layer by layer, in order).
struct StarFrame {
    struct Layer {
        uint8_t alpha; ///< the twinkle, 37 to 217
        int x, y;      ///< the layer's shift, window pixels
    };
    struct Point {
        float x, y; ///< the centre of the star's window pixel
        uint8_t alpha;
    };
    std::vector<Layer> layers;
    std::vector<Point> points;
};

/// Fills out with the frame of the starfield at frame counter `frame`, for the camera as it is
/// and the window scale s. Stars too faint to change a pixel are left out.
VEXA_API void Stars_Build(uint32_t frame, double s, StarFrame& out);
