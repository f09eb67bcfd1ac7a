// The object kinds' sprites, drawn once per look. Every figure is laid out in pixels around the
// picture's centre (x right, y down), with the body's size from the kind's own numbers, and
// heading art pointing up.
#include <cmath>

#include "assets.h"

namespace assetgen {

namespace {

const float pi = 3.14159265358979f;

// Pixel coordinates around the centre of a square picture, turned into the unit box.
struct Grid {
    float size;
    Vec2 P(float x, float y) const { return {0.5f + x / size, 0.5f + y / size}; }
    float R(float r) const { return r / size; }
    Vec2 C() const { return {0.5f, 0.5f}; }
    // The point at radius r and angle a (radians, counter-clockwise from the right).
    Vec2 Polar(float r, float a) const { return P(r * std::cos(a), -r * std::sin(a)); }
};

Sprite Square(const char* name, int size) {
    Sprite s;
    s.name = name;
    s.width = s.height = size;
    return s;
}

// The grid of a square sprite, so that its size is written once.
Grid GridOf(const Sprite& s) { return {static_cast<float>(s.width)}; }

std::vector<Vec2> Regular(const Grid& g, int corners, float r, float turn = 0) {
    std::vector<Vec2> pts;
    for (int i = 0; i < corners; ++i) pts.push_back(g.Polar(r, turn + 2 * pi * i / corners));
    return pts;
}

Sprite PlayerShield() {
    Sprite s = Square("player_shield.png", 64);
    const Grid g = GridOf(s);
    s.shapes = {
        Ring(g.C(), g.R(27), 2.2f, {0.6f, 0.95f, 1, 0.6f}),
        Ring(g.C(), g.R(23.5f), 1.2f, {0.8f, 1, 1, 0.25f}),
    };
    return s;
}

// A narrow dart, brightest at its nose.
Sprite Bullet() {
    Sprite s = Square("bullet.png", 16);
    const Grid g = GridOf(s);
    const std::vector<Vec2> dart = {g.P(0, -6.5f), g.P(2.6f, -1), g.P(0, 4.5f), g.P(-2.6f, -1)};
    s.shapes = {
        Fill(dart, {1, 1, 1, 0.55f}),
        Outline(dart, 1.3f, {1, 1, 1, 1}),
        Line({g.P(0, 4.5f), g.P(0, 5.5f)}, 1.0f, {1, 1, 1, 0.4f}),
    };
    return s;
}

Sprite Button() {
    const Rgba yellow = Rgb8(255, 255, 0);
    Sprite s = Square("button.png", 56);
    const Grid g = GridOf(s);
    s.shapes = {
        Ring(g.C(), g.R(23.5f), 2.5f, yellow),
        Ring(g.C(), g.R(15), 1.6f, Rgb8(255, 255, 0, 0.8f)),
        Ring(g.C(), g.R(6), 2.0f, yellow),
    };
    for (int i = 0; i < 4; ++i) {
        float a = pi / 4 + i * pi / 2;
        s.shapes.push_back(Line({g.Polar(17.5f, a), g.Polar(21, a)}, 1.6f, Rgb8(255, 255, 0, 0.8f)));
    }
    return s;
}

// Four triangles round the centre, each with a leading edge to the corner of the body's square.
Sprite Pinwheel() {
    const Rgba pink = Rgb8(255, 85, 170);
    Sprite s = Square("pinwheel.png", 44);
    const Grid g = GridOf(s);
    s.shapes = Rotations({Outline({g.P(0, 0), g.P(0, -17.5f), g.P(-17.5f, -17.5f)}, 1.9f, pink),
                          Line({g.P(-2.5f, -8), g.P(-9, -14.5f)}, 1.1f, Rgb8(255, 85, 170, 0.6f))},
                         4);
    return s;
}

Sprite Diamond() {
    const Rgba cyan = Rgb8(0, 170, 255);
    Sprite s = Square("diamond.png", 48);
    const Grid g = GridOf(s);
    s.shapes = {
        Outline(Regular(g, 4, 19.5f, pi / 2), 2.2f, cyan),
        Outline(Regular(g, 4, 9.5f, pi / 2), 1.4f, Rgb8(0, 170, 255, 0.75f)),
        Line({g.P(0, -19.5f), g.P(0, -9.5f)}, 1.0f, Rgb8(0, 170, 255, 0.5f)),
        Line({g.P(0, 19.5f), g.P(0, 9.5f)}, 1.0f, Rgb8(0, 170, 255, 0.5f)),
        Line({g.P(-19.5f, 0), g.P(-9.5f, 0)}, 1.0f, Rgb8(0, 170, 255, 0.5f)),
        Line({g.P(19.5f, 0), g.P(9.5f, 0)}, 1.0f, Rgb8(0, 170, 255, 0.5f)),
    };
    return s;
}

Sprite Dodger() {
    const Rgba green = Rgb8(0, 255, 85);
    Sprite s = Square("dodger.png", 48);
    const Grid g = GridOf(s);
    s.shapes = {
        Ring(g.C(), g.R(19), 1.8f, green),
        Outline(Regular(g, 4, 14, pi / 4), 2.0f, green),
        Outline(Regular(g, 4, 6, 0), 1.4f, Rgb8(0, 255, 85, 0.7f)),
    };
    return s;
}

Sprite Quark() {
    const Rgba blue = Rgb8(85, 170, 255);
    Sprite s = Square("quark.png", 36);
    const Grid g = GridOf(s);
    s.shapes = {
        Ring(g.C(), g.R(13), 1.8f, blue),
        Ring(g.C(), g.R(4.5f), 1.6f, blue),
    };
    for (int i = 0; i < 4; ++i) {
        float a = i * pi / 2;
        s.shapes.push_back(Line({g.Polar(7, a), g.Polar(10.5f, a)}, 1.4f, Rgb8(85, 170, 255, 0.8f)));
    }
    return s;
}

// Three overlapping lobes round a nucleus.
Sprite Proton() {
    const Rgba blue = Rgb8(0, 85, 255);
    Sprite s = Square("proton.png", 44);
    const Grid g = GridOf(s);
    s.shapes = Rotations({Ring(g.P(0, -8.5f), g.R(8.5f), 2.0f, blue),
                          Line({g.P(0, -3.5f), g.P(0, -13.5f)}, 1.2f, Rgb8(90, 150, 255, 0.7f))},
                         3);
    s.shapes.push_back(Ring(g.C(), g.R(2.5f), 1.8f, Rgb8(120, 170, 255)));
    return s;
}

// A hub with four hooked arms that sweep back against the spin.
Sprite Spinner() {
    const Rgba red = Rgb8(0xaa, 0, 0);
    Sprite s = Square("spinner.png", 56);
    const Grid g = GridOf(s);
    std::vector<Vec2> arm;
    for (int i = 0; i <= 10; ++i) {
        float t = i / 10.0f;
        arm.push_back(g.Polar(9 + 14 * t, pi / 2 - 1.0f * t * t - 0.35f * t));
    }
    std::vector<Vec2> hook = {arm.back(), g.Polar(18, pi / 2 - 1.55f)};
    s.shapes = Rotations({Line(arm, 2.3f, red), Line(hook, 1.8f, red)}, 4);
    s.shapes.push_back(Ring(g.C(), g.R(9), 2.2f, red));
    s.shapes.push_back(Outline(Regular(g, 4, 4, pi / 4), 1.6f, Rgb8(0xff, 0x30, 0x30, 0.8f)));
    return s;
}

// A shell with the two halves it breaks into already showing inside.
Sprite Splitter(const char* name, int size, float r, float width) {
    const Rgba red = Rgb8(255, 0, 85);
    Sprite s = Square(name, size);
    const Grid g = GridOf(s);
    float inner = r * 0.42f;
    s.shapes = {
        Ring(g.C(), g.R(r), width, red),
        Ring(g.P(-r * 0.47f, 0), g.R(inner), width * 0.75f, Rgb8(255, 0, 85, 0.85f)),
        Ring(g.P(r * 0.47f, 0), g.R(inner), width * 0.75f, Rgb8(255, 0, 85, 0.85f)),
        Line({g.P(0, -r * 0.85f), g.P(0, r * 0.85f)}, width * 0.5f, Rgb8(255, 80, 130, 0.6f)),
    };
    return s;
}

// A lumpy rock of radius about 31: seeded corner radii, a crack or two on its face.
Sprite Asteroid(const char* name, uint32_t seed, int corners) {
    const Rgba rock{1, 1, 1, 0.75f};
    Sprite s = Square(name, 64);
    const Grid g = GridOf(s);
    Rng rng(seed);
    std::vector<Vec2> outline;
    for (int i = 0; i < corners; ++i) {
        float a = 2 * pi * (i + 0.3f * rng.Signed()) / corners;
        outline.push_back(g.Polar(26.5f + 3.5f * rng.Signed(), a));
    }
    s.shapes.push_back(Outline(outline, 2.4f, rock));
    for (int k = 0; k < 2; ++k) {
        float a = 2 * pi * (0.5f + 0.5f * rng.Signed());
        float r0 = 6 + 4 * rng.Signed(), r1 = 16 + 3 * rng.Signed();
        float bend = 0.35f * rng.Signed();
        s.shapes.push_back(Line({g.Polar(r0, a), g.Polar((r0 + r1) / 2, a + bend), g.Polar(r1, a + bend * 0.3f)}, 1.4f,
                                {1, 1, 1, 0.45f}));
    }
    return s;
}

Sprite SnakeHead() {
    const Rgba green = Rgb8(0x00, 0xaa, 0x55);
    Sprite s = Square("snake.png", 20);
    const Grid g = GridOf(s);
    s.shapes = {
        Ring(g.C(), g.R(7.5f), 1.8f, green),
        Ring(g.P(-3, -2), g.R(1.2f), 1.2f, Rgb8(120, 255, 170)),
        Ring(g.P(3, -2), g.R(1.2f), 1.2f, Rgb8(120, 255, 170)),
    };
    return s;
}

Sprite SnakeTail() {
    const Rgba orange = Rgb8(0xff, 0xaa, 0x00);
    Sprite s = Square("snake2.png", 20);
    const Grid g = GridOf(s);
    s.shapes = {
        Fill(Regular(g, 24, 7.5f), Rgb8(0xff, 0xaa, 0x00, 0.35f)),
        Ring(g.C(), g.R(7.5f), 1.8f, orange),
        Ring(g.C(), g.R(2.5f), 1.4f, orange),
    };
    return s;
}

// A round body with its barrel pointing up, the way it aims; the cap stays clear of the picture's
// top row, or the game would draw it cut flat.
Sprite Turret() {
    const Rgba orange = Rgb8(255, 85, 0);
    Sprite s = Square("turret.png", 48);
    const Grid g = GridOf(s);
    s.shapes = {
        Ring(g.C(), g.R(14.5f), 2.2f, orange),
        Outline(Regular(g, 8, 8, pi / 8), 1.5f, Rgb8(255, 120, 40, 0.85f)),
        Outline({g.P(-3.2f, -9), g.P(3.2f, -9), g.P(3.2f, -20), g.P(-3.2f, -20)}, 1.8f, orange),
        Line({g.P(-5.5f, -20), g.P(5.5f, -20)}, 1.8f, orange),
    };
    return s;
}

// A shell with four fuses out at the quarter turns and a charge at the core.
Sprite Bomb() {
    const Rgba orange = Rgb8(255, 85, 0);
    Sprite s = Square("bomb.png", 48);
    const Grid g = GridOf(s);
    s.shapes = Rotations({Line({g.P(0, -15), g.P(0, -21.5f)}, 2.0f, orange),
                          Line({g.P(-3, -21.5f), g.P(3, -21.5f)}, 1.6f, orange),
                          ArcOf(g.C(), g.R(8.5f), pi / 2 - 0.55f, pi / 2 + 0.55f, 1.6f, Rgb8(255, 170, 60, 0.9f))},
                         4);
    s.shapes.push_back(Ring(g.C(), g.R(15), 2.2f, orange));
    s.shapes.push_back(Ring(g.C(), g.R(3), 1.8f, Rgb8(255, 200, 80)));
    return s;
}

// Three arms winding in to the eye, reaching radius 32 at full size.
Sprite Vortex() {
    const Rgba orange = Rgb8(255, 85, 0);
    Sprite s = Square("vortex.png", 64);
    const Grid g = GridOf(s);
    std::vector<Vec2> arm;
    for (int i = 0; i <= 24; ++i) {
        float t = i / 24.0f;
        arm.push_back(g.Polar(3 + 27.5f * t, pi / 2 + 3.4f * t));
    }
    s.shapes = Rotations({Line(arm, 2.0f, orange)}, 3);
    s.shapes.push_back(Ring(g.C(), g.R(30.5f), 1.2f, Rgb8(255, 85, 0, 0.45f)));
    s.shapes.push_back(Ring(g.C(), g.R(3), 1.8f, Rgb8(255, 170, 60)));
    return s;
}

} // namespace

// The ship's hull is the outline of its body turned nose up: the body's point leads, its wings
// reach 20 px to each side, its tail is flat. A cockpit toward the nose.
Sprite PlayerShip() {
    const Rgba hull{1, 1, 1, 1}, trim{0.75f, 0.92f, 1, 0.85f};
    Sprite s = Square("player.png", 48);
    const Grid g = GridOf(s);
    s.shapes = {
        Outline({g.P(0, -17), g.P(20, 3), g.P(8, 14), g.P(-8, 14), g.P(-20, 3)}, 2.2f, hull),
        Outline({g.P(0, -12), g.P(6, -5), g.P(0, -2.5f), g.P(-6, -5)}, 1.4f, trim),
    };
    return s;
}

std::vector<Sprite> KindSprites() {
    return {
        PlayerShip(),
        PlayerShield(),
        Bullet(),
        Button(),
        Pinwheel(),
        Diamond(),
        Dodger(),
        Quark(),
        Proton(),
        Spinner(),
        Splitter("splitter.png", 44, 17.5f, 2.0f),
        Splitter("splitter2.png", 28, 9.5f, 1.6f),
        Asteroid("asteroid1.png", 0x51A7u, 11),
        Asteroid("asteroid2.png", 0x2C03u, 9),
        Asteroid("asteroid3.png", 0x7E91u, 13),
        SnakeHead(),
        SnakeTail(),
        Turret(),
        Bomb(),
        Vortex(),
    };
}

void MakeKindSprites(Writer& out) {
    for (const Sprite& sprite : KindSprites()) PutSprite(out, sprite);
}

} // namespace assetgen
