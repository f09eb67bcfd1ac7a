// The game's own pictures, sounds and music, below the installation folder.
#include <thread>

#include "assets.h"
#include "hud.h"

namespace assetgen {

namespace {

// The mouse pointer: a gun sight in the menus' green, four spokes about an open centre and a
// dot at the hot spot, so that it reads as the aim and not as one of the round enemies.
Sprite Cursor() {
    const Rgba green = Rgb8(170, 255, 0);
    const float in = 0.5f - 0.14f, out = 0.5f - 0.42f;
    Sprite s;
    s.name = "cursor.png";
    s.width = s.height = 32;
    s.shapes = {
        Line({{0.5f, 1 - in}, {0.5f, 1 - out}}, 2.0f, green),
        Line({{0.5f, in}, {0.5f, out}}, 2.0f, green),
        Line({{in, 0.5f}, {out, 0.5f}}, 2.0f, green),
        Line({{1 - in, 0.5f}, {1 - out, 0.5f}}, 2.0f, green),
        Line({{0.5f, 0.5f}}, 2.5f, green),
    };
    return s;
}

} // namespace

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

} // namespace assetgen
