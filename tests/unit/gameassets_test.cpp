// The game's generated pictures, sounds and music as the build leaves them in the installation
// folder: every file the kinds, modes and menus load, at its size, with the properties that
// show in play (symmetry where a spin wraps, heading art pointing up, no clipping, clean loops).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/rgba.h"

namespace fs = std::filesystem;

namespace {

const double kPi = 3.14159265358979;
const char* const kLooks[] = {"low", "med", "high", "glow"};

fs::path Installed(const std::string& relative) {
  const char* bin = std::getenv("PELLDRIFT_BIN");
  return fs::path(bin ? bin : ".") / relative;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  double Alpha(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3];
  }
  // Bilinear alpha at a point in pixel coordinates (pixel centres at +0.5).
  double AlphaAt(double x, double y) const {
    x -= 0.5;
    y -= 0.5;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = x - x0, fy = y - y0;
    return (Alpha(x0, y0) * (1 - fx) + Alpha(x0 + 1, y0) * fx) * (1 - fy) +
           (Alpha(x0, y0 + 1) * (1 - fx) + Alpha(x0 + 1, y0 + 1) * fx) * fy;
  }
};

bool Load(const fs::path& path, Picture& out) { return testkit::SurfaceToRgba(IMG_Load(path.c_str()), out.w, out.h, out.rgba); }

// The picture's alpha against itself turned by `angle` about its centre: the mean difference
// relative to the mean alpha (0 for a figure that the turn maps onto itself).
double TurnDifference(const Picture& p, double angle) {
  double diff = 0, sum = 0, c = std::cos(angle), s = std::sin(angle);
  const double cx = p.w / 2.0, cy = p.h / 2.0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double a = p.Alpha(x, y), b = p.AlphaAt(cx + dx * c - dy * s, cy + dx * s + dy * c);
      diff += std::fabs(a - b);
      sum += a;
    }
  return sum > 0 ? diff / sum : 1;
}

struct SpriteCase {
  const char* file;
  int size;
  int fold;      // the angle step its kind turns it by is a full turn / fold; 0: none
  bool heading;  // turned to where it moves: the art points up
};

const SpriteCase kSprites[] = {
    {"player.png", 48, 0, true},     {"player_shield.png", 64, 4, false}, {"cursor.png", 32, 4, false},
    {"bullet.png", 16, 0, true},     {"button.png", 56, 0, false},        {"pinwheel.png", 44, 4, false},
    {"diamond.png", 48, 0, false},   {"dodger.png", 48, 0, false},        {"quark.png", 36, 0, false},
    {"proton.png", 44, 3, false},    {"spinner.png", 56, 4, false},       {"splitter.png", 44, 0, false},
    {"splitter2.png", 28, 0, false}, {"asteroid1.png", 64, 0, false},     {"asteroid2.png", 64, 0, false},
    {"asteroid3.png", 64, 0, false}, {"snake.png", 20, 0, false},         {"snake2.png", 20, 0, false},
    {"turret.png", 48, 0, true},     {"bomb.png", 48, 4, false},          {"vortex.png", 64, 0, false},
};

}  // namespace

TEST(GameSprites, EveryKindHasItsPictureInEveryLook) {
  for (const SpriteCase& c : kSprites)
    for (const char* look : kLooks) {
      Picture p;
      fs::path path = Installed(std::string("gfx/") + look + "/" + c.file);
      ASSERT_TRUE(Load(path, p)) << path << ": " << IMG_GetError();
      EXPECT_EQ(p.w, c.size) << path;
      EXPECT_EQ(p.h, c.size) << path;
      double opaque = 0;
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) opaque += p.Alpha(x, y) / 255;
      EXPECT_GT(opaque, c.size * 0.75) << path << " is nearly empty";
    }
}

// A kind that reduces its angle modulo the step jumps back by one step: invisible only when
// the figure is the same a step on.
TEST(GameSprites, SpinningFiguresAreSymmetricUnderTheirAngleStep) {
  for (const SpriteCase& c : kSprites) {
    if (c.fold == 0) continue;
    for (const char* look : kLooks) {
      Picture p;
      ASSERT_TRUE(Load(Installed(std::string("gfx/") + look + "/" + c.file), p)) << c.file;
      double step = 2 * kPi / c.fold;
      // A quarter turn maps pixel centres onto pixel centres; a third does not, and resampling
      // thin lines costs up to about 0.15 where an unsymmetric figure gives 0.45 or more.
      double tolerance = c.fold == 4 ? 0.02 : 0.2;
      EXPECT_LT(TurnDifference(p, step), tolerance) << look << "/" << c.file;
    }
  }
  // The measure does tell shapes apart: the ship is nothing like itself a quarter turn on.
  Picture ship;
  ASSERT_TRUE(Load(Installed("gfx/med/player.png"), ship));
  EXPECT_GT(TurnDifference(ship, kPi / 2), 0.5);
}

// The nose is the part that reaches farthest from the centre, and it is at the top.
TEST(GameSprites, HeadingArtPointsUp) {
  for (const SpriteCase& c : kSprites) {
    if (!c.heading) continue;
    for (const char* look : kLooks) {
      Picture p;
      ASSERT_TRUE(Load(Installed(std::string("gfx/") + look + "/" + c.file), p)) << c.file;
      double up = 0, down = 0, left = 0, right = 0, weight_x = 0, weight = 0;
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          double a = p.Alpha(x, y);
          double dx = x + 0.5 - p.w / 2.0, dy = y + 0.5 - p.h / 2.0;
          weight += a;
          weight_x += a * dx;
          if (a < 128) continue;
          up = std::max(up, -dy);
          down = std::max(down, dy);
          left = std::max(left, -dx);
          right = std::max(right, dx);
        }
      EXPECT_GT(up, std::max({down, left, right}) + 0.9) << look << "/" << c.file;
      EXPECT_NEAR(left, right, 1.0) << look << "/" << c.file;
      EXPECT_NEAR(weight_x / weight, 0, 0.3) << look << "/" << c.file << " leans to one side";
    }
  }
}
