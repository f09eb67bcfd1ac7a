// The field objects: the physics half bound to one Box2D body, the abstract game object, the
// collision categories, the contact queue, and the registry functions that create and delete
// objects by kind. Included by the core and by the object plug-in.
#pragma once

#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "game/export.h"
#include "vorpane/vorpane.h"

// Collision categories: Box2D filter bits and the game's own tests alike.
constexpr uint16_t category_wall_left = 0x01;
constexpr uint16_t category_wall_right = 0x02;
constexpr uint16_t category_wall_top = 0x04;
constexpr uint16_t category_wall_bottom = 0x08;
constexpr uint16_t category_player = 0x10;
constexpr uint16_t category_enemy = 0x20;
constexpr uint16_t category_bullet = 0x80;
constexpr uint16_t category_button = 0x100;
constexpr uint16_t category_all = 0x1ff;

namespace objects {

/// The physics half of a field object: owns one body in `world` and mirrors it in pixels and
/// degrees (40 px to the metre). Box2D units never leave this class.
class VEXA_API Physics {
public:
    Physics();
    /// Destroys the body in `world`.
    virtual ~Physics();

    /// Pulls position, velocity, angle and spin from the body and clears the frame's force.
    virtual void preProcess();
    /// Moves the body only when x, y or angle changed since preProcess, writes the velocities
    /// back, applies the frame's force plus ax, ay times the mass. Not during the physics step.
    virtual void postProcess();

    /// A new body with one circle fixture; radius in px. Density and restitution are divided by
    /// 40 before they reach Box2D. Replaces a body made before. Not during the physics step.
    void initPhysics(double x, double y, double radius, double density, double restitution);
    /// The same with one convex polygon (3 to 8 vertices in px about the body origin).
    void initPhysics(double x, double y, std::vector<b2Vec2> vertices, double density, double restitution);
    /// Replaces the body's fixture by a circle or a polygon.
    void updatePhysics(double radius, double density, double restitution);
    void updatePhysics(std::vector<b2Vec2> vertices, double density, double restitution);
    /// Makes every fixture a sensor (true) or solid.
    void setSensor(bool sensor);
    /// Copies categoryBits and maskBits into every fixture's filter.
    void refilter();
    /// Sets x, y and moves the body there at its present angle.
    void SetPosition(double x, double y);
    void SetPosition(b2Vec2 p);

    double lastX;           ///< x as last pulled from the body
    double lastY;           ///< y as last pulled
    double lastAngle;       ///< angle as last pulled
    double radiusValue;     ///< behind radius
    double massValue;       ///< behind mass
    b2Body* body;           ///< null until initPhysics; its user data is this object
    const double& radius;   ///< circle radius in px (0.01 for a polygon)
    const double& mass;     ///< body mass as of the last initPhysics
    bool damped;            ///< initPhysics gives the body a linear damping of 4
    bool isBullet;          ///< continuous collision
    double x, y;            ///< position, px
    double vx, vy;          ///< velocity, px/s
    double angularVelocity; ///< spin, degrees/s
    double ax, ay;          ///< standing acceleration, px/s² times mass each frame
    double fx, fy;          ///< the frame's force
    double angle;           ///< heading, degrees
    uint16_t categoryBits;  ///< collision category bits
    uint16_t maskBits;      ///< categories this object collides with

private:
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;
    void makeFixture(const b2Shape& shape, double density, double restitution);
};

/// The abstract field object that every kind derives from.
class VEXA_API base : public Physics {
public:
    base();
    /// Tells the mode of a kill and plays the death sound, bursts particles, removes the body.
    ~base() override;

    /// The kind's behaviour, once per frame.
    virtual void ai() = 0;
    /// Draws the object.
    virtual void onDraw() = 0;
    /// The trail: a grid push and a spark while the object moves fast. Before postProcess.
    virtual void drawFX();
    /// A touch delivered after the physics step: the other fixture's category bits and its
    /// object (null for a wall). The default lets a bullet kill an enemy.
    virtual void onCollision(short category, base* other);
    /// Loads the kind's sprites again.
    virtual void loadGraphics() = 0;

    std::string name;                  ///< display name; "Player" draws last, "Splash" dies without effects
    int32_t spawnId;                   ///< serial number from spawn_count
    int32_t score;                     ///< points when the player destroys it
    Vorpane::Video::Base::Color color; ///< explosion and trail colour
    bool killed;                       ///< destroyed by the player: the mode is told, the death sound plays
    bool dead;                         ///< removed at the next purge
    bool counted;                      ///< counted in the mode's enemyCount
    int32_t age;                       ///< frames lived, advanced by the kind's ai

    static Vorpane::Audio::Base::Sound* death_sound; ///< played when an enemy is destroyed
    static int32_t spawn_count;                      ///< source of spawnId
};

} // namespace objects

/// One delivery of a contact, queued during the physics step.
struct VEXA_API ContactRecord {
    objects::base* self;   ///< receives onCollision
    int16_t otherCategory; ///< the other fixture's category bits
    objects::base* other;  ///< the other fixture's object; null for walls

    // Every touch of every step makes two and the frame after it frees them: the memory of those
    // freed is kept for the next step's, instead of a round trip through the allocator for each.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
};

/// Queues begin-contact events; nothing else may happen inside the step.
class VEXA_API ContactListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
};

/// Creates an object of a registered kind at (x, y) px, (0, 0) meaning a random point; tells the
/// mode and appends it to obj. Null for an id that is not registered.
VEXA_API objects::base* Object_Add(std::string id, float x, float y);
/// Appends an object made elsewhere (the mode is not told); returns its index.
VEXA_API int Object_Add(objects::base* o);
/// The purge: deletes and removes every dead object; returns how many. Called inside a pass it
/// does nothing and returns 0.
VEXA_API int Object_Delete();
/// Deletes o and removes its first entry; nothing when o is not listed.
///
/// Deleting while the frame runs: during a pass over `obj` (the frame loop's walks from the
/// preProcess pass to the drawing, the contact delivery, the purge and Game_Over), Object_Delete(o)
/// and Object_Delete(i) only set the object's `dead` flag, and the purge removes it at the start of
/// the next frame (or later in the same purge). So no walk loses its place and no queued contact
/// names freed memory. Outside a pass (the mode's main, onDeath and onBomb, the frame hooks, menus)
/// they delete at once.
VEXA_API void Object_Delete(objects::base* o);
/// Deletes entry i and removes it (or, inside a pass, marks it dead); an index past the end is
/// reported and ignored.
VEXA_API void Object_Delete(unsigned short i);

/// Marks a pass over `obj` for its lifetime (see Object_Delete); passes nest.
class VEXA_API Object_Pass {
public:
    Object_Pass();
    ~Object_Pass();
    Object_Pass(const Object_Pass&) = delete;
    Object_Pass& operator=(const Object_Pass&) = delete;
};

/// Whether o still is the live object it was: listed in `obj`, not dead, and with the spawnId the
/// caller noted when it kept the pointer. An address is reused at once after a delete, so the
/// pointer alone proves nothing. Never dereferences o unless it is listed. Bullets all carry
/// spawnId 0 and cannot be told apart this way.
VEXA_API bool Object_Alive(const objects::base* o, int32_t spawnId);

/// The heading of the vector (dx, dy) in degrees, in [0, 360): the angle of atan2(dy, dx), or
/// `fallback` for the zero vector (and for a vector with a non-number). Pass dy = own y - target y
/// for a counter-clockwise screen angle (y up), a velocity for a clockwise one (y down). Turn an
/// angle d back into a vector with (cos d, sin(d + 180)) or (cos d, sin d) respectively.
VEXA_API double Object_Heading(double dx, double dy, double fallback);
/// The same with the quotients formed in single precision, as most kinds aim.
VEXA_API double Object_Heading_Float(float dx, float dy, double fallback);

/// Moves o inside the arena's walls (which run from grid_s to grid_w and grid_h), keeping its
/// radius clear of them: left and top first, then right and bottom. Only the fields change; the
/// body follows at o's next postProcess.
VEXA_API void Object_Clamp(objects::base* o);
/// The draw order: top of the arena first, the player last.
VEXA_API bool Object_Compare(objects::base* a, objects::base* b);
/// Puts list into draw order, exactly as std::sort with Object_Compare does, reading each name once.
VEXA_API void Object_Sort(std::vector<objects::base*>& list);
/// The first object of `obj` with the player's category bit, or null: what a chaser aims at.
VEXA_API objects::base* Object_First_Player();
/// Installs the contact listener in the new world.
VEXA_API void Object_Init();
/// The next Object_Preload starts over.
VEXA_API void Object_Reset_Preload();
/// One step of the stepwise preloading of the kinds' graphics (one kind's step per call).
VEXA_API void Object_Preload();
