// The title logo and the modes' previews, drawn in pixels straight onto canvases: the logo in
// our own stroke letters, each preview a small scene of its mode in the grid colour the mode sets,
// with only what the mode brings in (its ship if it has one, its kinds, its walls), drawn with the
// kinds' own sprites and a glow baked in.
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "assets.h"

namespace assetgen {

namespace {

const float pi = 3.14159265358979f;

Rgba Faded(Rgba c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// The crisp strokes over a soft copy of themselves, as the glow pass would show them.
void Glow(Canvas& canvas, float sigma, float gain) { canvas.AddUnder(canvas.BoxBlurred(sigma), gain); }

// ---- the logo ----

// Stroke letters on a grid four units wide and six high, y down.
using Stroke = std::vector<Vec2>;
const std::map<char, std::vector<Stroke>>& Letters() {
    static const std::map<char, std::vector<Stroke>> letters = {
        {'P', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}}},
        {'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
        {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
        {'D', {{{0, 0}, {0, 6}, {2.5f, 6}, {4, 4.5f}, {4, 1.5f}, {2.5f, 0}, {0, 0}}}},
        {'R', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}, {{2, 3}, {4, 6}}}},
        {'I', {{{2, 0}, {2, 6}}, {{1, 0}, {3, 0}}, {{1, 6}, {3, 6}}}},
        {'F', {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}}},
        {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
    };
    return letters;
}

// Draws text with letters `unit` pixels a grid step, slanted forward by `slant` (x per y).
void DrawWord(Canvas& canvas, const std::string& text, Vec2 at, float unit, float slant, float width, Rgba colour) {
    float x = at.x;
    for (char ch : text) {
        if (ch == ' ') {
            x += unit * 3.2f;
            continue;
        }
        auto found = Letters().find(ch);
        if (found != Letters().end())
            for (const Stroke& stroke : found->second) {
                std::vector<Vec2> pts;
                for (Vec2 p : stroke) pts.push_back({x + (p.x + (6 - p.y) * slant) * unit, at.y + p.y * unit});
                canvas.Polyline(pts, width, colour);
            }
        x += unit * 5.4f;
    }
}

// "PELL DRIFT" wide across 2048 pixels, each word in its own colour, trailing faint echoes to
// the left as if it drifted in; on transparent black.
Image Logo() {
    const int w = 2048, h = 448;
    Canvas canvas(w, h);
    const float unit = 34, slant = 0.18f;
    const std::string text = "PELL DRIFT";
    // 9 letters of 5.4 units less the last gap, one space of 3.2 units, and the slant's overhang.
    const float width = (9 * 5.4f - 1.4f + 3.2f + 6 * slant) * unit;
    const Vec2 at{(w - width) / 2, 120};
    const Rgba cyan{0.2f, 0.85f, 1, 1}, pink{1, 0.3f, 0.72f, 1};
    const float drift_x = at.x + (4 * 5.4f + 3.2f) * unit;
    auto draw = [&](float dx, float alpha, float stroke) {
        DrawWord(canvas, "PELL", {at.x + dx, at.y}, unit, slant, stroke, Faded(cyan, alpha));
        DrawWord(canvas, "DRIFT", {drift_x + dx, at.y}, unit, slant, stroke, Faded(pink, alpha));
    };
    draw(-44, 0.14f, 4);
    draw(-22, 0.3f, 5);
    draw(0, 1, 7);
    // A streak under the name, brightest under the middle.
    for (int i = 0; i < 24; ++i) {
        float t0 = i / 24.0f, t1 = (i + 1) / 24.0f;
        float fade = std::sin(pi * (t0 + t1) / 2);
        canvas.Segment({at.x + t0 * width, at.y + 6 * unit + 44}, {at.x + t1 * width, at.y + 6 * unit + 44}, 3,
                       {0.7f, 0.9f, 1, 0.8f * fade});
    }
    // White-hot centres along the main strokes.
    DrawWord(canvas, "PELL DRIFT", at, unit, slant, 2.5f, {1, 1, 1, 0.7f});
    Glow(canvas, 9, 1.6f);
    return canvas.ToImage();
}

// ---- the previews ----

constexpr int picture_w = 640, picture_h = 480;

// The arena grid, bent by pushes (each a centre, a radius and a strength in pixels), with a
// thick wall round the edge.
struct Push {
    Vec2 at;
    float radius, strength;
};

Vec2 Bent(Vec2 p, const std::vector<Push>& pushes) {
    Vec2 out = p;
    for (const Push& push : pushes) {
        float dx = p.x - push.at.x, dy = p.y - push.at.y;
        float d = std::sqrt(dx * dx + dy * dy) + 1e-3f;
        float k = push.strength * std::exp(-(d * d) / (push.radius * push.radius)) / d;
        // A pull eases off near its centre, so no line is drawn across it into a knot.
        if (push.strength < 0) k *= d / (d - push.strength);
        out.x += dx * k;
        out.y += dy * k;
    }
    return out;
}

void DrawArena(Canvas& canvas, Rgba colour, const std::vector<Push>& pushes, float cell = 32) {
    const float inset = 12;
    const Rgba line = Faded(colour, 0.45f);
    auto bent_line = [&](Vec2 a, Vec2 b) {
        const int pieces = 48;
        std::vector<Vec2> pts;
        for (int i = 0; i <= pieces; ++i) {
            float t = static_cast<float>(i) / pieces;
            pts.push_back(Bent({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, pushes));
            // Short runs keep each stroke's box small, so the grid draws quickly.
            if (pts.size() == 9 || i == pieces) {
                canvas.Polyline(pts, 1, line);
                pts = {pts.back()};
            }
        }
    };
    for (float x = inset + cell; x < picture_w - inset - 1; x += cell) bent_line({x, inset}, {x, picture_h - inset});
    for (float y = inset + cell; y < picture_h - inset - 1; y += cell) bent_line({inset, y}, {picture_w - inset, y});
    canvas.Polyline({{inset, inset},
                     {picture_w - inset, inset},
                     {picture_w - inset, picture_h - inset},
                     {inset, picture_h - inset}},
                    3, colour, true);
}

class Scene {
public:
    Scene() : surface(picture_w, picture_h) {
        for (const Sprite& s : KindSprites()) sprites[s.name] = s;
    }

    Canvas& canvas() { return surface; }
    /// The sprite files placed, in order: what the picture shows of its mode.
    const std::vector<std::string>& placed() const { return placed_names; }

    // A kind's sprite centred at (x, y), turned by `degrees` counter-clockwise, at `scale`.
    void Put(const std::string& name, float x, float y, float degrees = 0, float scale = 1) {
        auto found = sprites.find(name);
        if (found == sprites.end()) return;
        placed_names.push_back(name);
        const Sprite& s = found->second;
        std::vector<Shape> shapes;
        for (const Shape& shape : s.shapes) shapes.push_back(Placed(shape, {0.5f, 0.5f}, 1, degrees * pi / 180));
        float size = static_cast<float>(s.width) * scale;
        DrawShapes(surface, shapes, size, {x - size / 2, y - size / 2}, 1);
    }

    // A burst of short sparks flying out from a point, as the game's splash particles.
    void Sparks(float x, float y, Rgba colour, int count, float reach, uint32_t seed) {
        Rng rng(seed);
        for (int i = 0; i < count; ++i) {
            float a = 2 * pi * (i + 0.5f * rng.Signed()) / count;
            float r = reach * (0.45f + 0.35f * (rng.Signed() + 1));
            float len = 5 + 4 * (rng.Signed() + 1);
            Vec2 p{x + r * std::cos(a), y - r * std::sin(a)};
            Vec2 q{x + (r + len) * std::cos(a), y - (r + len) * std::sin(a)};
            surface.Segment(p, q, 1.5f, Faded(colour, 0.6f + 0.3f * rng.Signed()));
        }
    }

    // The player's stream of bullets, nose first along the heading (degrees counter-clockwise).
    void Volley(float x, float y, float degrees, int count) {
        float a = degrees * pi / 180;
        for (int i = 1; i <= count; ++i)
            for (float side : {-1.0f, 1.0f}) {
                float spread = side * 2 * pi / 180;
                float r = 26.0f + 24.0f * static_cast<float>(i);
                Put("bullet.png", x + r * std::cos(a + spread), y - r * std::sin(a + spread), degrees - 90);
            }
    }

    // Bullets from (x, y) toward (tx, ty), the first `from` pixels out, spaced `gap` apart.
    void Shots(float x, float y, float tx, float ty, float from, float gap, int count) {
        float a = std::atan2(y - ty, tx - x);
        for (int i = 0; i < count; ++i) {
            float r = from + gap * static_cast<float>(i);
            Put("bullet.png", x + r * std::cos(a), y - r * std::sin(a), a * 180 / pi - 90);
        }
    }

    Image Finish() {
        Glow(surface, 3.2f, 1.4f);
        // Opaque black behind everything, like the screen the preview stands for.
        Image img = surface.ToImage();
        Image flat(picture_w, picture_h);
        for (size_t i = 0; i < img.rgba.size(); i += 4) {
            float a = img.rgba[i + 3] / 255.0f;
            for (size_t c = 0; c < 3; ++c) flat.rgba[i + c] = static_cast<uint8_t>(img.rgba[i + c] * a + 0.5f);
            flat.rgba[i + 3] = 255;
        }
        return flat;
    }

private:
    Canvas surface;
    std::map<std::string, Sprite> sprites;
    std::vector<std::string> placed_names;
};

// The grid colours the modes set, as 0xRRGGBB.
Rgba Hex(uint32_t rgb, float alpha = 1) { return Rgb8(rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff, alpha); }
const uint32_t blue_grid = 0x0055ff, maze_grid = 0xaa0055, playground_grid = 0x5500aa, asteroids_grid = 0xc04000;
// The chain reaction's grid pulses from grey to dark red; the picture catches it on its way.
const uint32_t chain_grid = 0x552222;

// The arena with the ship firing into the waves' mixed crowd, the grid dented where an enemy
// just burst.
void DefaultScene(Scene& s) {
    DrawArena(s.canvas(), Hex(blue_grid), {{{430, 170}, 70, 22}, {{200, 330}, 50, -10}});
    s.Put("player.png", 250, 300, -50);
    s.Volley(250, 300, 40, 6);
    s.Sparks(430, 170, Rgb8(255, 85, 170), 26, 30, 3);
    const struct {
        const char* name;
        float x, y, angle;
    } crowd[] = {{"pinwheel.png", 520, 110, 20}, {"diamond.png", 120, 120, 0},  {"dodger.png", 540, 330, 30},
                 {"splitter.png", 380, 400, 10}, {"pinwheel.png", 90, 400, 60}, {"diamond.png", 330, 90, 0},
                 {"splitter.png", 560, 220, 0},  {"dodger.png", 160, 230, 0},   {"proton.png", 470, 270, 40}};
    for (const auto& e : crowd) s.Put(e.name, e.x, e.y, e.angle);
}

// A perfect maze of n by n cells, carved from the middle as the mode does, drawn as the game
// draws it: grid lines every fifth of a cell, the walls thick and bright, the ship in one corner
// cell, the button in another and the level's few pinwheels roaming the corridors.
void MazeScene(Scene& s) {
    const int n = 6;
    const float cell = 70, step = cell / 5, side = step + n * cell;
    const float ox = (picture_w - side) / 2, oy = (picture_h - side) / 2;
    const Rgba crimson = Hex(maze_grid);
    // right[x][y]: a wall between (x, y) and (x + 1, y); down[x][y]: between (x, y) and (x, y + 1).
    bool right[n][n], down[n][n], seen[n][n] = {};
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) right[x][y] = down[x][y] = true;
    struct Cell {
        int x, y;
    };
    std::vector<std::pair<Cell, Cell>> frontier;
    auto visit = [&](Cell c) {
        seen[c.x][c.y] = true;
        const int dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
        for (int k = 0; k < 4; ++k) {
            Cell d{c.x + dx[k], c.y + dy[k]};
            if (d.x >= 0 && d.y >= 0 && d.x < n && d.y < n && !seen[d.x][d.y]) frontier.push_back({c, d});
        }
    };
    Rng rng(19);
    visit({n / 2, n / 2});
    while (!frontier.empty()) {
        size_t k = rng.Next() % frontier.size();
        auto [a, b] = frontier[k];
        frontier.erase(frontier.begin() + static_cast<std::ptrdiff_t>(k));
        if (seen[b.x][b.y]) continue;
        if (a.x != b.x)
            right[std::min(a.x, b.x)][a.y] = false;
        else
            down[a.x][std::min(a.y, b.y)] = false;
        visit(b);
    }
    const Rgba line = Faded(crimson, 0.45f);
    for (int i = 0; i <= 5 * n; ++i) {
        float t = step + i * step;
        s.canvas().Segment({ox + t, oy}, {ox + t, oy + side}, 1, line);
        s.canvas().Segment({ox, oy + t}, {ox + side, oy + t}, 1, line);
    }
    const Rgba wall = Rgb8(255, 120, 185);
    auto put_wall = [&](Vec2 a, Vec2 b) {
        s.canvas().Segment({ox + a.x, oy + a.y}, {ox + b.x, oy + b.y}, 4, crimson);
        s.canvas().Segment({ox + a.x, oy + a.y}, {ox + b.x, oy + b.y}, 2, wall);
    };
    put_wall({0, 0}, {side, 0});
    put_wall({side, 0}, {side, side});
    put_wall({side, side}, {0, side});
    put_wall({0, side}, {0, 0});
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            float x0 = step + x * cell, y0 = step + y * cell;
            if (x + 1 < n && right[x][y]) put_wall({x0 + cell, y0}, {x0 + cell, y0 + cell});
            if (y + 1 < n && down[x][y]) put_wall({x0, y0 + cell}, {x0 + cell, y0 + cell});
        }
    auto centre = [&](int x, int y) { return Vec2{ox + step + (x + 0.5f) * cell, oy + step + (y + 0.5f) * cell}; };
    Vec2 ship = centre(0, n - 1), goal = centre(n - 1, 0);
    s.Put("player.png", ship.x, ship.y, 0);
    s.Put("button.png", goal.x, goal.y);
    const Cell roaming[] = {{2, 1}, {4, 3}, {1, 4}};
    for (const Cell& c : roaming) {
        Vec2 p = centre(c.x, c.y);
        s.Put("pinwheel.png", p.x, p.y, 25.0f * c.x);
    }
}

// The playground: no ship, only what the keys bring in (pinwheels and diamonds) pushed about by
// a jet, a circular jet and a sink, each shown with its outline and its stream of particles.
void PhysicsScene(Scene& s) {
    DrawArena(s.canvas(), Hex(playground_grid), {{{470, 150}, 80, 10}, {{330, 350}, 60, -12}});
    Rng rng(5);
    // The jet: from its start along its angle, a narrow fan of magenta particles.
    const Vec2 jet{80, 400};
    const float jet_angle = -0.55f;
    s.canvas().Segment(jet, {jet.x + 230 * std::cos(jet_angle), jet.y + 230 * std::sin(jet_angle)}, 3,
                       Rgb8(255, 0, 255, 0.3f));
    for (int i = 0; i < 22; ++i) {
        float d = jet_angle + 0.1f * rng.Signed(), r = 20 + 12.0f * i, len = 10 + 3 * rng.Signed();
        s.canvas().Segment({jet.x + r * std::cos(d), jet.y + r * std::sin(d)},
                           {jet.x + (r + len) * std::cos(d), jet.y + (r + len) * std::sin(d)}, 1.5f,
                           Rgb8(255, 0, 255, 0.55f));
    }
    // The circular jet: a cyan ring with particles flying out of its centre.
    const Vec2 ring{470, 150};
    s.canvas().Circle(ring, 80, 3, Rgb8(0, 255, 255, 0.3f));
    // The sink: a yellow ring with particles falling in from its rim.
    const Vec2 sink{330, 350};
    s.canvas().Circle(sink, 70, 3, Rgb8(255, 255, 0, 0.3f));
    for (int i = 0; i < 18; ++i) {
        float t = 2 * pi * i / 18 + 0.2f * rng.Signed();
        float out = 15 + 55 * (rng.Signed() + 1) / 2, in = 8 + 50 * (rng.Signed() + 1) / 2;
        s.canvas().Segment({ring.x + out * std::cos(t), ring.y + out * std::sin(t)},
                           {ring.x + (out + 11) * std::cos(t), ring.y + (out + 11) * std::sin(t)}, 1.5f,
                           Rgb8(0, 255, 255, 0.55f));
        s.canvas().Segment({sink.x + in * std::cos(t), sink.y + in * std::sin(t)},
                           {sink.x + (in + 11) * std::cos(t), sink.y + (in + 11) * std::sin(t)}, 1.5f,
                           Rgb8(255, 255, 0, 0.55f));
    }
    const struct {
        const char* name;
        float x, y, angle;
    } toys[] = {{"pinwheel.png", 230, 250, 10}, {"pinwheel.png", 300, 300, 50}, {"pinwheel.png", 360, 330, 80},
                {"diamond.png", 560, 230, 0},   {"pinwheel.png", 545, 90, 30},  {"diamond.png", 400, 90, 0},
                {"diamond.png", 150, 150, 0},   {"pinwheel.png", 520, 400, 70}};
    for (const auto& t : toys) s.Put(t.name, t.x, t.y, t.angle);
}

// Survival: the ship that cannot fire weaving between the shots of the turrets at the corners
// and the middles of the edges, every one of them turned toward it.
void SurvivalScene(Scene& s) {
    // The grid drawn in toward the ship by the shots converging on it.
    DrawArena(s.canvas(), Hex(blue_grid), {{{300, 260}, 170, -30}});
    const Vec2 ship{300, 260};
    s.Put("player.png", ship.x, ship.y, 35);
    const float in = 34;
    const Vec2 turrets[] = {{in, in},
                            {in, picture_h - in},
                            {picture_w - in, picture_h - in},
                            {picture_w - in, in},
                            {in, picture_h / 2.0f},
                            {picture_w / 2.0f, picture_h - in},
                            {picture_w - in, picture_h / 2.0f},
                            {picture_w / 2.0f, in}};
    int k = 0;
    for (const Vec2& t : turrets) {
        float heading = std::atan2(t.y - ship.y, ship.x - t.x) * 180 / pi - 90;
        s.Put("turret.png", t.x, t.y, heading);
        s.Shots(t.x, t.y, ship.x, ship.y, 40 + 23.0f * (k % 3), 70, 1 + k % 2);
        ++k;
    }
}

// Chain reaction: the square of bombs round the ship going off one after another, each burst a
// ring of eight shots that sets off the next.
void ChainScene(Scene& s) {
    DrawArena(s.canvas(), Hex(chain_grid), {{{200, 140}, 70, 20}, {{440, 340}, 60, 16}});
    const Vec2 ship{320, 240};
    s.Put("player.png", ship.x, ship.y, 45);
    s.Volley(ship.x, ship.y, 135, 3);
    const Vec2 bombs[] = {{440, 140}, {200, 340}, {440, 340}, {110, 420}, {560, 60}};
    for (const Vec2& b : bombs) s.Put("bomb.png", b.x, b.y, 20);
    const Vec2 bursts[] = {{200, 140}, {560, 250}};
    for (const Vec2& b : bursts) {
        s.Sparks(b.x, b.y, Rgb8(255, 85, 0), 22, 26, static_cast<uint32_t>(b.x * 7 + b.y));
        for (int i = 0; i < 8; ++i) {
            float a = 2 * pi * i / 8;
            s.Put("bullet.png", b.x + 48 * std::cos(a), b.y - 48 * std::sin(a), a * 180 / pi - 90);
        }
    }
}

// Asteroids: rocks of three sizes drifting across the red grid, the ship shooting one apart.
void AsteroidsScene(Scene& s) {
    DrawArena(s.canvas(), Hex(asteroids_grid), {{{400, 250}, 60, 12}});
    const struct {
        const char* name;
        float x, y, angle, scale;
    } rocks[] = {{"asteroid1.png", 140, 130, 10, 1.0f},   {"asteroid2.png", 470, 110, 70, 1.0f},
                 {"asteroid3.png", 520, 340, 200, 1.0f},  {"asteroid2.png", 210, 380, 130, 0.667f},
                 {"asteroid1.png", 390, 250, 40, 0.667f}, {"asteroid3.png", 430, 210, 300, 0.333f},
                 {"asteroid2.png", 360, 290, 20, 0.333f}, {"asteroid1.png", 90, 300, 250, 0.333f}};
    for (const auto& r : rocks) s.Put(r.name, r.x, r.y, r.angle, r.scale);
    s.Sparks(400, 250, Rgb8(220, 220, 255), 22, 34, 21);
    s.Put("player.png", 250, 290, -60);
    s.Volley(250, 290, 30, 5);
}

const std::pair<const char*, void (*)(Scene&)> preview_scenes[] = {
    {"default", DefaultScene},   {"maze", MazeScene},           {"physics", PhysicsScene},
    {"survival", SurvivalScene}, {"chainreaction", ChainScene}, {"asteroids", AsteroidsScene},
};

} // namespace

std::vector<std::string> PreviewContents(const std::string& mode) {
    for (const auto& [id, scene] : preview_scenes)
        if (mode == id) {
            Scene s;
            scene(s);
            return s.placed();
        }
    return {};
}

void MakeScreenPictures(Writer& out) {
    std::vector<std::pair<std::string, std::function<Image()>>> pictures = {{"gfx/logo.png", Logo}};
    for (const auto& [id, scene] : preview_scenes)
        pictures.push_back({std::string("gfx/rulesets/") + id + ".png", [scene = scene] {
                                Scene s;
                                scene(s);
                                return s.Finish();
                            }});
    // Big pictures take a while to compress: they are drawn and encoded side by side.
    std::vector<MadeFile> made(pictures.size());
    ParallelFor(made.size(), [&](size_t i) {
        made[i].relative = pictures[i].first;
        made[i].ok = EncodePng(pictures[i].second(), made[i].bytes);
        if (!made[i].ok) made[i].error = "the picture has no pixels";
    });
    PutMade(out, made);
}

} // namespace assetgen
