// What every object kind of the plug-in shares: the members each kind's class declares, the row
// of constants its construction takes, the construction and deletion lines, loading, pre-drawing
// and releasing sprites, sounds, the common drawing, and the small geometric rules several kinds
// use. Included by the kinds' sources only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/vexa.h"

/// Exports a kind's class (its statics are part of the plug-in's interface).
#define UNITPAK_API __attribute__((visibility("default")))

/// Declares, at the head of a kind's class, the members every kind has and opens a public
/// section: the constructor at (x, y) px, the destructor (the deletion line and the kind's death
/// effects), the frame's ai and drawing, loadGraphics, the record's static preload step and
/// graphics reset, and the display name nname.
#define UNITPAK_KIND_FUNCTIONS(Class)                                                                                  \
public:                                                                                                                \
    Class(float x, float y);                                                                                           \
    ~Class() override;                                                                                                 \
    void ai() override;                                                                                                \
    void onDraw() override;                                                                                            \
    void loadGraphics() override;                                                                                      \
    static bool preload(int step);                                                                                     \
    static void resetGraphics();                                                                                       \
    static std::string nname

/// The same for the kinds of one image and one spawn sound, with the statics sprite (null until
/// loaded) and sounds (loaded at the first construction, never released).
#define UNITPAK_KIND(Class)                                                                                            \
    UNITPAK_KIND_FUNCTIONS(Class);                                                                                     \
    static unitpak::Sprite* sprite;                                                                                    \
    static unitpak::Sound* sounds

/// Defines, in the source of a kind declared with UNITPAK_KIND, its statics: the display name
/// and, null until loaded, its image and sound.
#define UNITPAK_KIND_STATICS(Class, display)                                                                           \
    std::string Class::nname = display;                                                                                \
    unitpak::Sprite* Class::sprite = nullptr;                                                                          \
    unitpak::Sound* Class::sounds = nullptr

/// Defines, in a kind's source, the graphics functions of a kind of one image `file` that is
/// preloaded step by step: preload loads it at step 0 and pre-draws it with draw(sprite, step - 1)
/// at steps 1 to `draws`; loadGraphics releases it and runs every step in a row; resetGraphics
/// releases it.
#define UNITPAK_STEPWISE_GRAPHICS(Class, file, draws, draw)                                                            \
    void Class::loadGraphics() {                                                                                       \
        resetGraphics();                                                                                               \
        unitpak::Kind_Preload_All(preload);                                                                            \
    }                                                                                                                  \
    bool Class::preload(int step) { return unitpak::Kind_Preload_Steps(step, sprite, file, draws, draw); }             \
    void Class::resetGraphics() { unitpak::Kind_Free_Sprite(sprite); }

/// The same for the turning kinds, pre-drawn at 0, 4, ..., 360 degrees.
#define UNITPAK_ROTATING_GRAPHICS(Class, file)                                                                         \
    UNITPAK_STEPWISE_GRAPHICS(Class, file, unitpak::rotation_draws, unitpak::Kind_Predraw_Rotation)

/// Defines the record's two graphics functions of a kind of one image that its first construction
/// and its own loadGraphics load: preload has no steps; resetGraphics releases the image.
#define UNITPAK_LOADED_GRAPHICS(Class)                                                                                 \
    bool Class::preload(int) { return true; }                                                                          \
    void Class::resetGraphics() { unitpak::Kind_Free_Sprite(sprite); }

namespace unitpak {

using Sprite = Vorpane::Video::Base::Sprite;
using Sound = Vorpane::Audio::Base::Sound;

/// The construction line of every kind but the bullet: adds 1 to spawn_count, writes
/// "Enemy Constructed:" + nname + the new count and a line end, and gives o its name and spawnId.
void Kind_Constructed(objects::base& o, const std::string& nname);
/// The deletion line: "Enemy Deleted:" + nname and a line end.
void Kind_Deleted(const std::string& nname);

/// Loads `file` from the audio folder into s when s is null; sounds are never released. Without
/// an audio core s stays null.
void Kind_Load_Sound(Sound*& s, const char* file);
/// Plays s once; nothing when it is null.
void Kind_Play(Sound* s);

/// What the construction of one kind differs in from another's: a row of constants that the
/// common steps take in turn.
struct Kind_Row {
    Vorpane::Video::Base::Color color;
    int32_t score;
    double radius;               ///< px: the body is a circle of this radius...
    std::vector<b2Vec2> polygon; ///< ...or, when this is not empty, this polygon, px about the centre
    double density, restitution; ///< the body's two arguments, in the units of initPhysics
    uint16_t category, mask;     ///< the filter fields once the body is made; the body keeps the
                                 ///< filter it was made with until the kind refilters it
    const char* sound;           ///< the spawn sound's file
    /// For the kinds that Kind_Arm: the filter fields from the tenth frame on. The others, which
    /// change their fields in their own way, leave these out.
    uint16_t armed_category = 0, armed_mask = 0;
};

/// The first steps of a construction from a row: the construction line (Kind_Constructed), colour
/// and score, the body at (x, y) px, then the filter fields.
void Kind_Body(objects::base& o, const std::string& nname, float x, float y, const Kind_Row& row);

/// The last steps, for a kind K with the statics sprite and sounds: loads the sound when it is
/// missing, the graphics when the image is, and plays the spawn sound once.
template <class K>
void Kind_Ready(K& o, const Kind_Row& row) {
    Kind_Load_Sound(K::sounds, row.sound);
    if (!K::sprite) o.loadGraphics();
    Kind_Play(K::sounds);
}

/// A whole construction from a row, for the kinds that add nothing between the two halves.
template <class K>
void Kind_Build(K& o, float x, float y, const Kind_Row& row) {
    Kind_Body(o, K::nname, x, y, row);
    Kind_Ready(o, row);
}

/// The filter change of a kind's tenth frame: when `frame` is 10 the filter fields become the
/// row's armed ones and the body takes them. True in that frame.
bool Kind_Arm(objects::base& o, int64_t frame, const Kind_Row& row);

/// A number from the video settings, or 0 without a video core.
double Kind_Video_Setting(const char* key);

/// Releases s through the video core's FreeSprite and sets it to null.
void Kind_Free_Sprite(Sprite*& s);
/// Releases what s holds, then loads `file` from the gfx folder of the configured quality into
/// it, not yet centred. Null without a video core.
Sprite* Kind_Load_Sprite(Sprite*& s, const char* file);
/// Centres s on the point it is drawn at: SetOffset(-(w / 2), -(h / 2)), integer halves.
void Kind_Centre(Sprite* s);
/// Loads and centres, without pre-drawing.
Sprite* Kind_Load_Centred(Sprite*& s, const char* file);
/// Loads `file` as Kind_Load_Sprite does, pre-draws it before centring outside the window, at
/// (W + w, H + h) with W, H the video settings "width" and "height": `count` draws at first,
/// first + step, ... degrees; then centres it.
Sprite* Kind_Load_Predrawn(Sprite*& s, const char* file, int first, int step, int count);
/// Pre-draws a centred image once outside the window, at (-w, -h).
void Kind_Predraw_Hidden(Sprite* s, float angle, float scale);

/// One step of a stepwise preload of one image: step 0 releases what s holds and loads and
/// centres `file`; steps 1 to `draws` (loading the image first if it is missing) call
/// draw(s, step - 1); true from step `draws` on (at step 0 when draws is 0).
bool Kind_Preload_Steps(int step, Sprite*& s, const char* file, int draws, void (*draw)(Sprite* s, int k));
/// The draw of the rotating kinds' preload: at angle 4k, scale 1, outside the window.
void Kind_Predraw_Rotation(Sprite* s, int k);
/// How many draws a rotating kind's preload makes: 0, 4, ..., 360 degrees.
constexpr int rotation_draws = 91;
/// Runs every step of a preload function in a row, from 0 until it returns true.
void Kind_Preload_All(bool (*preload)(int step));

/// The common drawing: nothing when the object's circle lies outside the view, else s drawn at
/// the object's screen point with the angle (degrees, counter-clockwise) and scale.
void Kind_Draw(const objects::base& o, Sprite* s, float angle, float scale);
/// The same with separate x and y scales.
void Kind_Draw_Scaled(const objects::base& o, Sprite* s, float angle, float sx, float sy);

/// The heading from o to t in degrees, counter-clockwise on the screen (y up), with the quotients
/// in single precision; `fallback` where the two coincide.
double Kind_Heading_To(const objects::base& o, const objects::base& t, double fallback);
/// The spiral steer: the standing acceleration (ax, ay) of `forward` along the counter-clockwise
/// heading a and `side` along a + turn (degrees).
void Kind_Spiral(objects::base& o, double a, double forward, double side, double turn);

/// The drawing angle of a turning image: 4 times the integer nearest to angle / 4 (halves away
/// from zero), as an int; 0 for a non-number.
int Kind_Quantised_Angle(double angle);
/// A triangle wave over `age`: age mod n while age / n is even, n - 1 - (age mod n) while odd.
int Kind_Triangle(int32_t age, int n);

/// Limits the speed: with s the length of (vx, vy) in single precision, scales the velocity to
/// `limit` when s exceeds it.
void Kind_Speed_Limit(objects::base& o, double limit);
/// Scales (ax, ay) to length `limit` when it is longer.
void Kind_Accel_Limit(objects::base& o, double limit);
/// Sets the spin that turns heading A toward the target heading T (degrees, A in [0, 360]) at
/// `speed` degrees per second, or 0 within 1 degree of it.
void Kind_Turn_Toward(objects::base& o, double A, double T, double speed);
/// One axis of the homing steer: a - step when own > target, a + step when own < target, else 0.
double Kind_Steer(double a, double own, double target, double step);
/// Clamps v to [-limit, limit].
double Kind_Clamp(double v, double limit);

/// The create function of a record: a new T at (x, y) px.
template <class T>
objects::base* Kind_Create(float x, float y) {
    return new T(x, y);
}

} // namespace unitpak
