// The title logo and the modes' previews, drawn in pixels straight onto canvases: the logo in
// our own stroke letters, each preview a small scene of its mode (the arena grid, the ship, the
// mode's enemies and walls) using the kinds' own sprites, with a glow baked in.
#include <cmath>
#include <iterator>
#include <map>
#include <string>

#include "assets.h"

namespace assetgen {

namespace {

const float kPi = 3.14159265358979f;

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
    float fade = std::sin(kPi * (t0 + t1) / 2);
    canvas.Segment({at.x + t0 * width, at.y + 6 * unit + 44}, {at.x + t1 * width, at.y + 6 * unit + 44}, 3,
                   {0.7f, 0.9f, 1, 0.8f * fade});
  }
  // White-hot centres along the main strokes.
  DrawWord(canvas, "PELL DRIFT", at, unit, slant, 2.5f, {1, 1, 1, 0.7f});
  Glow(canvas, 9, 1.6f);
  return canvas.ToImage();
}

// ---- the previews ----

constexpr int kW = 640, kH = 480;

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
  for (float x = inset + cell; x < kW - inset - 1; x += cell) bent_line({x, inset}, {x, kH - inset});
  for (float y = inset + cell; y < kH - inset - 1; y += cell) bent_line({inset, y}, {kW - inset, y});
  canvas.Polyline({{inset, inset}, {kW - inset, inset}, {kW - inset, kH - inset}, {inset, kH - inset}}, 3, colour, true);
}

class Scene {
 public:
  Scene() : canvas_(kW, kH) {
    for (const Sprite& s : KindSprites()) sprites_[s.name] = s;
  }

  Canvas& canvas() { return canvas_; }

  // A kind's sprite centred at (x, y), turned by `degrees` counter-clockwise, at `scale`.
  void Put(const std::string& name, float x, float y, float degrees = 0, float scale = 1) {
    auto found = sprites_.find(name);
    if (found == sprites_.end()) return;
    const Sprite& s = found->second;
    std::vector<Shape> shapes;
    for (const Shape& shape : s.shapes) shapes.push_back(Placed(shape, {0.5f, 0.5f}, 1, degrees * kPi / 180));
    float size = static_cast<float>(s.width) * scale;
    DrawShapes(canvas_, shapes, size, {x - size / 2, y - size / 2}, 1);
  }

  // A burst of short sparks flying out from a point, as the game's splash particles.
  void Sparks(float x, float y, Rgba colour, int count, float reach, uint32_t seed) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
      float a = 2 * kPi * (i + 0.5f * rng.Signed()) / count;
      float r = reach * (0.45f + 0.35f * (rng.Signed() + 1));
      float len = 5 + 4 * (rng.Signed() + 1);
      Vec2 p{x + r * std::cos(a), y - r * std::sin(a)};
      Vec2 q{x + (r + len) * std::cos(a), y - (r + len) * std::sin(a)};
      canvas_.Segment(p, q, 1.5f, Faded(colour, 0.6f + 0.3f * rng.Signed()));
    }
  }

  // The player's stream of bullets, nose first along the heading (degrees counter-clockwise).
  void Volley(float x, float y, float degrees, int count) {
    float a = degrees * kPi / 180;
    for (int i = 1; i <= count; ++i)
      for (float side : {-1.0f, 1.0f}) {
        float spread = side * 2 * kPi / 180;
        float r = 26.0f + 24.0f * static_cast<float>(i);
        Put("bullet.png", x + r * std::cos(a + spread), y - r * std::sin(a + spread), degrees - 90);
      }
  }

  Image Finish() {
    Glow(canvas_, 3.2f, 1.4f);
    // Opaque black behind everything, like the screen the preview stands for.
    Image img = canvas_.ToImage();
    Image flat(kW, kH);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
      float a = img.rgba[i + 3] / 255.0f;
      for (size_t c = 0; c < 3; ++c) flat.rgba[i + c] = static_cast<uint8_t>(img.rgba[i + c] * a + 0.5f);
      flat.rgba[i + 3] = 255;
    }
    return flat;
  }

 private:
  Canvas canvas_;
  std::map<std::string, Sprite> sprites_;
};

const Rgba kGridBlue = Rgb8(40, 90, 255);

// The arena with the ship firing into a mixed crowd, the grid dented where an enemy just burst.
Image DefaultPreview() {
  Scene s;
  DrawArena(s.canvas(), kGridBlue, {{{430, 170}, 70, 22}, {{200, 330}, 50, -10}});
  s.Put("player.png", 250, 300, -50);
  s.Volley(250, 300, 40, 6);
  s.Sparks(430, 170, Rgb8(255, 85, 170), 26, 30, 3);
  const struct {
    const char* name;
    float x, y, angle;
  } crowd[] = {{"pinwheel.png", 520, 110, 20}, {"diamond.png", 120, 120, 0},  {"dodger.png", 540, 330, 30},
               {"spinner.png", 380, 400, 10},  {"pinwheel.png", 90, 400, 60}, {"diamond.png", 330, 90, 0},
               {"splitter.png", 560, 220, 0},  {"quark.png", 160, 230, 0},    {"proton.png", 470, 270, 40}};
  for (const auto& e : crowd) s.Put(e.name, e.x, e.y, e.angle);
  return s.Finish();
}

// Corridors of thick walls, the ship at the entrance and the yellow button at the goal.
Image MazePreview() {
  Scene s;
  const Rgba wall = Rgb8(0, 200, 120);
  DrawArena(s.canvas(), Faded(wall, 0.7f), {});
  const float c = 64, o = 12;
  const int walls[][4] = {{1, 0, 1, 4}, {2, 1, 2, 6}, {3, 0, 3, 2}, {3, 3, 5, 3}, {4, 1, 6, 1}, {4, 5, 4, 7},
                          {5, 4, 8, 4}, {6, 2, 6, 3}, {7, 1, 7, 3}, {6, 5, 6, 7}, {8, 5, 9, 5}, {1, 5, 3, 5}};
  for (const auto& w : walls)
    s.canvas().Segment({o + w[0] * c, o + w[1] * c}, {o + w[2] * c, o + w[3] * c}, 4, wall);
  s.Put("player.png", o + c / 2, o + 6.5f * c, 0);
  s.Put("button.png", o + 8.5f * c, o + 0.6f * c);
  s.Put("diamond.png", o + 2.5f * c, o + 0.6f * c);
  s.Put("dodger.png", o + 5.5f * c, o + 5.5f * c, 20);
  s.Put("pinwheel.png", o + 7.5f * c, o + 6.2f * c, 30);
  return s.Finish();
}

// The playground: lines and rings the player drew, things bouncing off them, the aim cursor.
Image PhysicsPreview() {
  Scene s;
  DrawArena(s.canvas(), kGridBlue, {{{330, 250}, 110, 14}});
  const Rgba drawn = Rgb8(255, 0, 255, 0.85f);
  s.canvas().Segment({80, 360}, {300, 420}, 4, drawn);
  s.canvas().Segment({360, 420}, {580, 330}, 4, drawn);
  s.canvas().Circle({480, 150}, 60, 4, drawn);
  s.canvas().Segment({110, 120}, {230, 190}, 4, drawn);
  s.Put("vortex.png", 330, 250, 0, 1.3f);
  s.Put("asteroid1.png", 190, 300, 40, 0.667f);
  s.Put("asteroid2.png", 420, 360, 100, 0.667f);
  s.Put("splitter.png", 480, 150);
  s.Put("snake2.png", 150, 230);
  s.Put("snake2.png", 166, 240);
  s.Put("snake2.png", 182, 246);
  s.Put("snake.png", 198, 248, 0);
  s.Put("player.png", 560, 420, 30);
  s.Put("cursor.png", 470, 270, 20);
  s.Sparks(330, 250, Rgb8(255, 85, 0), 18, 40, 9);
  return s.Finish();
}

// Survival: the ship alone in the middle, a closing ring of enemies, the grid drawn in by them.
Image SurvivalPreview() {
  Scene s;
  DrawArena(s.canvas(), Rgb8(170, 40, 255), {{{320, 240}, 150, -26}});
  s.Put("player.png", 320, 240, 35);
  s.Put("player_shield.png", 320, 240);
  s.Volley(320, 240, 125, 4);
  const char* kinds[] = {"pinwheel.png", "splitter.png", "dodger.png", "diamond.png", "spinner.png", "turret.png"};
  Rng rng(77);
  for (int i = 0; i < 18; ++i) {
    float a = 2 * kPi * i / 18 + 0.1f * rng.Signed();
    float r = 150 + 30 * rng.Signed();
    float x = 320 + r * 1.25f * std::cos(a), y = 240 - r * 0.95f * std::sin(a);
    float heading = (a + kPi) * 180 / kPi - 90;  // turrets aim at the ship
    s.Put(kinds[i % 6], x, y, i % 6 == 5 ? heading : 37.0f * i);
  }
  s.Sparks(420, 160, Rgb8(255, 0, 85), 20, 24, 5);
  return s.Finish();
}

// Chain reaction: bursts setting off one another, blast rings at every size.
Image ChainPreview() {
  Scene s;
  DrawArena(s.canvas(), Rgb8(255, 120, 0), {{{260, 200}, 80, 20}, {{430, 300}, 70, 18}});
  const Rgba blast = Rgb8(255, 170, 40);
  const struct {
    float x, y, r;
  } rings[] = {{260, 200, 70}, {430, 300, 55}, {350, 140, 30}, {170, 330, 40}, {520, 150, 22}, {470, 410, 16}};
  for (const auto& r : rings) {
    s.canvas().Circle({r.x, r.y}, r.r, 3, Faded(blast, 0.85f));
    s.canvas().Circle({r.x, r.y}, r.r * 0.7f, 1.5f, Faded(blast, 0.45f));
    s.Sparks(r.x, r.y, Rgb8(255, 255, 120), 16, r.r * 0.8f, static_cast<uint32_t>(r.x * 7 + r.y));
  }
  const struct {
    float x, y;
  } bombs[] = {{110, 120}, {560, 250}, {300, 420}, {580, 420}, {90, 250}};
  for (const auto& b : bombs) s.Put("bomb.png", b.x, b.y, 20);
  s.Put("player.png", 330, 290, 10);
  s.Volley(330, 290, 100, 3);
  return s.Finish();
}

// Asteroids: rocks of three sizes drifting across a quiet grid, the ship shooting one apart.
Image AsteroidsPreview() {
  Scene s;
  DrawArena(s.canvas(), Faded(Rgb8(90, 110, 160), 0.8f), {});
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
  return s.Finish();
}

}  // namespace

void MakeScreenPictures(Writer& out) {
  const std::pair<std::string, Image (*)()> pictures[] = {
      {"gfx/logo.png", Logo},
      {"gfx/rulesets/default.png", DefaultPreview},
      {"gfx/rulesets/maze.png", MazePreview},
      {"gfx/rulesets/physics.png", PhysicsPreview},
      {"gfx/rulesets/survival.png", SurvivalPreview},
      {"gfx/rulesets/chainreaction.png", ChainPreview},
      {"gfx/rulesets/asteroids.png", AsteroidsPreview},
  };
  // Big pictures take a while to compress: they are drawn and encoded side by side.
  std::vector<MadeFile> made(std::size(pictures));
  ParallelFor(made.size(), [&](size_t i) {
    made[i].relative = pictures[i].first;
    made[i].ok = EncodePng(pictures[i].second(), made[i].bytes);
    if (!made[i].ok) made[i].error = "the picture has no pixels";
  });
  PutMade(out, made);
}

}  // namespace assetgen
