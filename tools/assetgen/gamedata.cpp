// The game's own pictures, sounds and music, below the installation folder.
#include <thread>

#include "assets.h"
#include "hud.h"

namespace assetgen {

namespace {

// The mouse pointer: a ring with four ticks and a centre dot; the hot spot is the centre.
Sprite Cursor() {
  const Rgba ice{0.62f, 0.95f, 1.0f, 1.0f};
  const float in = 0.5f - 0.12f, out = 0.5f - 0.36f;
  Sprite s;
  s.name = "cursor.png";
  s.width = s.height = 32;
  s.shapes = {
      Ring({0.5f, 0.5f}, 0.24f, 1.5f, ice),
      Line({{0.5f, 1 - in}, {0.5f, 1 - out}}, 1.5f, ice),
      Line({{0.5f, in}, {0.5f, out}}, 1.5f, ice),
      Line({{in, 0.5f}, {out, 0.5f}}, 1.5f, ice),
      Line({{1 - in, 0.5f}, {1 - out, 0.5f}}, 1.5f, ice),
      Line({{0.5f, 0.5f}}, 2.0f, ice),
  };
  return s;
}

}  // namespace

void MakeGameData(Writer& out) {
  // The music takes longest: it is composed and encoded on threads of its own meanwhile, and
  // written last.
  std::vector<MadeFile> music;
  std::thread composer([&music] { music = MakeMusicFiles(); });
  PutSprite(out, Cursor());
  PutHudAtlas(out);
  MakeKindSprites(out);
  MakeScreenPictures(out);
  MakeSoundEffects(out);
  composer.join();
  PutMade(out, music);
}

}  // namespace assetgen
