// The field objects' physics binding, their default behaviour, the contact queue and the registry
// that creates, deletes, orders and preloads the kinds.
#include "game/object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

#include "game/error.h"
#include "game/frame_settings.h"
#include "game/grid.h"
#include "game/ruleset.h"
#include "game/splash.h"
#include "game/state.h"
#include "game/util.h"

namespace {

unsigned list_changes = 0; // adds, deletes and sorts of `obj`, for Object_First_Player

const char* const object_source = "../src/game/object";

// The line each function names in its reports: fixed, so a report reads the same in every build.
constexpr int line_init_circle = 118;
constexpr int line_init_polygon = 141;
constexpr int line_update_circle = 167;
constexpr int line_update_polygon = 181;
constexpr int line_position = 214;
constexpr int line_object_add = 472;
constexpr int line_object_delete = 534;
constexpr int line_object_init = 566;

bool is_finite(double v) { return std::isfinite(v); }

// Forgets o in every player slot, so that nothing keeps a pointer to a deleted player.
void clear_player_slots(const objects::base* o) {
    for (objects::base*& slot : players) {
        if (slot == o) slot = nullptr;
    }
}

// Whether the world may take a new body now: a change inside the step aborts the program, and
// a body at a non-number would poison the broad phase.
bool can_make_body(const char* function, int line, double x, double y) {
    if (!world) {
        Error_Report(object_source, function, line, "No physics world: no body made");
        return false;
    }
    if (world->IsLocked()) {
        Error_Report(object_source, function, line, "The physics world is stepping: no body made");
        return false;
    }
    if (!is_finite(x) || !is_finite(y)) {
        Error_Report(object_source, function, line,
                     "Position (" + ftoa(x) + ", " + ftoa(y) + ") is not a number: no body made");
        return false;
    }
    return true;
}

// Whether the body may get a new fixture now.
bool can_change_body(const char* function, int line, const b2Body* body) {
    if (!body) {
        Error_Report(object_source, function, line, "No body to update: it was never made");
        return false;
    }
    if (body->GetWorld()->IsLocked()) {
        Error_Report(object_source, function, line, "The physics world is stepping: the body is left as it was");
        return false;
    }
    return true;
}

double usable_radius(const char* function, int line, double radius) {
    if (is_finite(radius) && radius >= 0) return radius;
    Error_Report(object_source, function, line,
                 "Radius " + ftoa(radius) + " is unusable: a circle of radius 0 instead");
    return 0;
}

void report_polygon(const char* function, int line, size_t count, double reach) {
    Error_Report(object_source, function, line,
                 "Unusable polygon of " + std::to_string(count) + " vertices: a circle of radius " + ftoa(reach) +
                     " instead");
}

// A fresh body at (x, y) px in place of any earlier one, without a fixture yet.
void make_body(objects::Physics& p, double x, double y) {
    if (p.body) world->DestroyBody(p.body);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(static_cast<float>(x / px_per_metre), static_cast<float>(y / px_per_metre));
    def.angle = 0;
    def.linearVelocity.SetZero();
    def.linearDamping = p.damped ? 4.0f : 0.0f;
    def.angularDamping = 0;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = p.isBullet;
    def.enabled = true;
    // The contact queue reads the object back from here; a bare Physics carries none.
    def.userData.pointer = reinterpret_cast<uintptr_t>(dynamic_cast<objects::base*>(&p));
    p.body = world->CreateBody(&def);
}

// Scales a vertex list from pixels to metres, as the shape will get it.
std::vector<b2Vec2> to_metres(const std::vector<b2Vec2>& vertices) {
    std::vector<b2Vec2> out;
    out.reserve(vertices.size());
    for (const b2Vec2& v : vertices) {
        out.emplace_back(static_cast<float>(v.x * metres_per_px), static_cast<float>(v.y * metres_per_px));
    }
    return out;
}

// The largest distance of a vertex from the body origin, in px; what a fallback circle covers.
double reach_of(const std::vector<b2Vec2>& vertices) {
    double reach = 0;
    for (const b2Vec2& v : vertices) {
        double d = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
        if (is_finite(d)) reach = std::max(reach, d);
    }
    return reach;
}

// Whether b2PolygonShape::Set and the mass computation accept these points (metres) without
// tripping one of the library's assertions. The checks retrace the library's own steps in the same
// single precision: welding of close points, the gift-wrapping hull, edge lengths, the area, and
// the rotational inertia that the body keeps about its centre of mass. The margins only ever
// refuse more, never less.
bool polygon_is_sound(const std::vector<b2Vec2>& points, float density) {
    const int count = static_cast<int>(points.size());
    if (count < 3 || count > b2_maxPolygonVertices) return false;
    for (const b2Vec2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }

    b2Vec2 ps[b2_maxPolygonVertices];
    int n = 0;
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    for (const b2Vec2& v : points) {
        bool unique = true;
        for (int j = 0; j < n; ++j) {
            if (b2DistanceSquared(v, ps[j]) < weld) {
                unique = false;
                break;
            }
        }
        if (unique) ps[n++] = v;
    }
    if (n < 3) return false;

    int i0 = 0;
    float x0 = ps[0].x;
    for (int i = 1; i < n; ++i) {
        float x = ps[i].x;
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
            i0 = i;
            x0 = x;
        }
    }
    int hull[b2_maxPolygonVertices];
    int m = 0;
    int ih = i0;
    for (;;) {
        if (m >= n) return false; // the wrap does not close: refuse rather than loop
        hull[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j) {
            if (ie == ih) {
                ie = j;
                continue;
            }
            b2Vec2 r = ps[ie] - ps[hull[m]];
            b2Vec2 v = ps[j] - ps[hull[m]];
            float c = b2Cross(r, v);
            if (c < 0.0f) ie = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0) break;
    }
    if (m < 3) return false;

    b2Vec2 vs[b2_maxPolygonVertices];
    for (int i = 0; i < m; ++i) vs[i] = ps[hull[i]];
    for (int i = 0; i < m; ++i) {
        b2Vec2 edge = vs[i + 1 < m ? i + 1 : 0] - vs[i];
        if (!(edge.LengthSquared() > 4.0f * b2_epsilon * b2_epsilon)) return false;
    }

    // Area, centroid and inertia about the first vertex, as the library forms its triangles.
    const b2Vec2 s = vs[0];
    double area = 0, cx = 0, cy = 0, inertia = 0;
    for (int i = 0; i < m; ++i) {
        b2Vec2 e1 = vs[i] - s;
        b2Vec2 e2 = (i + 1 < m ? vs[i + 1] : vs[0]) - s;
        float d = b2Cross(e1, e2);
        double triangle = 0.5 * d;
        area += triangle;
        cx += triangle * (static_cast<double>(e1.x) + e2.x) / 3.0;
        cy += triangle * (static_cast<double>(e1.y) + e2.y) / 3.0;
        double ix =
            static_cast<double>(e1.x) * e1.x + static_cast<double>(e2.x) * e1.x + static_cast<double>(e2.x) * e2.x;
        double iy =
            static_cast<double>(e1.y) * e1.y + static_cast<double>(e2.y) * e1.y + static_cast<double>(e2.y) * e2.y;
        inertia += 0.25 / 3.0 * d * (ix + iy);
    }
    if (!(area > 2.0 * b2_epsilon)) return false;

    if (density > 0.0f) {
        cx /= area;
        cy /= area;
        // The body subtracts mass * |centre|^2 from the inertia about its origin and asserts
        // that something positive is left; far from the origin single precision cancels it out.
        double mass = density * area;
        double about_centre = density * inertia - mass * (cx * cx + cy * cy);
        double ox = cx + s.x, oy = cy + s.y;
        double scale = std::fabs(density * inertia) + mass * (ox * ox + oy * oy) + mass * (cx * cx + cy * cy);
        if (!(about_centre > 1e-4 * scale)) return false;
    }
    return true;
}

} // namespace

namespace objects {

Physics::Physics()
    : lastX(0), lastY(0), lastAngle(0), radiusValue(1.0), massValue(0), body(nullptr), radius(radiusValue),
      mass(massValue), damped(false), isBullet(false), x(0), y(0), vx(0), vy(0), angularVelocity(0), ax(0), ay(0),
      fx(0), fy(0), angle(0), categoryBits(category_enemy), maskBits(category_all) {}

Physics::~Physics() {
    // Without the world it was made in, the body went with that world.
    if (!body || !world || body->GetWorld() != world) return;
    if (world->IsLocked()) {
        // Cannot leave the step's world changed: let the body outlive the object, but no longer
        // lead to it, so no contact ever names a deleted object.
        body->GetUserData().pointer = 0;
    } else {
        world->DestroyBody(body);
    }
    body = nullptr;
}

void Physics::makeFixture(const b2Shape& shape, double density, double restitution) {
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = 0;
    def.restitution = static_cast<float>(restitution / 40);
    def.density = static_cast<float>(density / 40);
    def.isSensor = false;
    def.filter.categoryBits = categoryBits;
    def.filter.maskBits = maskBits;
    def.filter.groupIndex = 0;
    body->CreateFixture(&def);
}

void Physics::initPhysics(double x, double y, double radius, double density, double restitution) {
    const char* function = "void objects::Physics::initPhysics(double, double, double, double, double)";
    if (!can_make_body(function, line_init_circle, x, y)) return;
    b2CircleShape circle;
    radius = usable_radius(function, line_init_circle, radius);
    circle.m_radius = static_cast<float>(radius / px_per_metre);
    radiusValue = radius;
    make_body(*this, x, y);
    makeFixture(circle, density, restitution);
    massValue = body->GetMass();
    ax = ay = 0;
    preProcess();
}

void Physics::initPhysics(double x, double y, std::vector<b2Vec2> vertices, double density, double restitution) {
    const char* function = "void objects::Physics::initPhysics(double, double, std::vector<b2Vec2>, double, double)";
    if (!can_make_body(function, line_init_polygon, x, y)) return;
    std::vector<b2Vec2> points = to_metres(vertices);
    if (!polygon_is_sound(points, static_cast<float>(density / 40))) {
        double reach = reach_of(vertices);
        report_polygon(function, line_init_polygon, vertices.size(), reach);
        initPhysics(x, y, reach, density, restitution);
        return;
    }
    b2PolygonShape polygon;
    polygon.Set(points.data(), static_cast<int32>(points.size()));
    radiusValue = polygon.m_radius;
    make_body(*this, x, y);
    makeFixture(polygon, density, restitution);
    massValue = body->GetMass();
    ax = ay = 0;
    preProcess();
}

void Physics::updatePhysics(double radius, double density, double restitution) {
    const char* function = "void objects::Physics::updatePhysics(double, double, double)";
    if (!can_change_body(function, line_update_circle, body)) return;
    b2CircleShape circle;
    radius = usable_radius(function, line_update_circle, radius);
    circle.m_radius = static_cast<float>(radius / px_per_metre);
    radiusValue = radius;
    if (b2Fixture* head = body->GetFixtureList()) body->DestroyFixture(head);
    makeFixture(circle, density, restitution);
    ax = ay = 0;
    preProcess();
}

void Physics::updatePhysics(std::vector<b2Vec2> vertices, double density, double restitution) {
    const char* function = "void objects::Physics::updatePhysics(std::vector<b2Vec2>, double, double)";
    if (!can_change_body(function, line_update_polygon, body)) return;
    std::vector<b2Vec2> points = to_metres(vertices);
    if (!polygon_is_sound(points, static_cast<float>(density / 40))) {
        double reach = reach_of(vertices);
        report_polygon(function, line_update_polygon, vertices.size(), reach);
        updatePhysics(reach, density, restitution);
        return;
    }
    b2PolygonShape polygon;
    polygon.Set(points.data(), static_cast<int32>(points.size()));
    radiusValue = polygon.m_radius;
    if (b2Fixture* head = body->GetFixtureList()) body->DestroyFixture(head);
    makeFixture(polygon, density, restitution);
    ax = ay = 0;
    preProcess();
}

void Physics::setSensor(bool sensor) {
    if (!body) return;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
}

void Physics::refilter() {
    if (!body) return;
    b2Filter filter;
    filter.categoryBits = categoryBits;
    filter.maskBits = maskBits;
    filter.groupIndex = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(filter);
}

void Physics::SetPosition(double x, double y) {
    this->x = x;
    this->y = y;
    if (!body) return;
    if (!is_finite(x) || !is_finite(y)) return; // a body at a non-number would poison the broad phase
    if (body->GetWorld()->IsLocked()) {
        Error_Report(object_source, "void objects::Physics::SetPosition(double, double)", line_position,
                     "The physics world is stepping: the body is left as it was");
        return;
    }
    body->SetTransform(b2Vec2(static_cast<float>(x * metres_per_px), static_cast<float>(y * metres_per_px)),
                       body->GetAngle());
}

void Physics::SetPosition(b2Vec2 p) { SetPosition(static_cast<double>(p.x), static_cast<double>(p.y)); }

void Physics::preProcess() {
    if (!body) return;
    const b2Vec2& p = body->GetPosition();
    x = lastX = static_cast<double>(p.x) * px_per_metre;
    y = lastY = static_cast<double>(p.y) * px_per_metre;
    const b2Vec2& v = body->GetLinearVelocity();
    vx = static_cast<double>(v.x) * px_per_metre;
    vy = static_cast<double>(v.y) * px_per_metre;
    angularVelocity = static_cast<double>(body->GetAngularVelocity()) * deg_per_rad;
    angle = lastAngle = static_cast<double>(body->GetAngle()) * deg_per_rad;
    fx = fy = 0;
}

void Physics::postProcess() {
    if (!body) return;
    if (body->GetWorld()->IsLocked()) return;
    // NaN compares unequal, so a NaN counts as a change; but a body is never sent to a
    // non-number (nor given one as velocity or force): the library would carry it into every
    // later step.
    if (x != lastX || y != lastY || angle != lastAngle) {
        if (is_finite(x) && is_finite(y) && is_finite(angle)) {
            body->SetTransform(b2Vec2(static_cast<float>(x * metres_per_px), static_cast<float>(y * metres_per_px)),
                               static_cast<float>(angle * rad_per_deg));
        }
    }
    if (body->GetType() != b2_staticBody) {
        if (is_finite(angularVelocity)) body->SetAngularVelocity(static_cast<float>(angularVelocity * rad_per_deg));
        if (is_finite(vx) && is_finite(vy)) {
            body->SetLinearVelocity(
                b2Vec2(static_cast<float>(vx / px_per_metre), static_cast<float>(vy / px_per_metre)));
        }
    }
    if (ax != 0) fx += ax * mass;
    if (ay != 0) fy += ay * mass;
    if ((fx != 0 || fy != 0) && is_finite(fx) && is_finite(fy) && body->GetType() == b2_dynamicBody) {
        body->ApplyForceToCenter(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)), true);
    }
}

base::base() : spawnId(0), score(0), color(0xffffffff), killed(false), dead(false), counted(false), age(0) {
    categoryBits = category_enemy;
    maskBits = category_all;
    if (!death_sound && game.audioCore) death_sound = game.audioCore->LoadSound("tollen29.wav");
}

base::~base() {
    if (name != "Splash") {
        if (killed) {
            if (ruleset) ruleset->onObjectDelete(this);
            bool dying = ruleset && ruleset->dying;
            if (!dying && (categoryBits & category_enemy) && death_sound) death_sound->Play(1);
        }
        double quality = game.videoCore ? game.videoCore->settings["quality"].ToNumber() : 0;
        int n = std::min(std::max(to_int(quality * 12 + 8), 0), 0xffff);
        Splash_Create(static_cast<unsigned short>(n), x, y, color);
    }
    // The body goes with ~Physics.
}

void base::drawFX() {
    // Written so that a non-number speed leaves no trail.
    if (!(std::fabs(vx) > 50 || std::fabs(vy) > 50)) return;

    double s = std::sqrt(vx * vx + vy * vy);
    double m = mass;
    Grid_Move(to_short(x), to_short(y), to_short(std::fabs(0.1 * vx * m + 0.5 * vy * m)),
              to_short(std::fabs(0.5 * vx * m + 0.1 * vy * m)), to_short(-s * m), true);

    // Read once a frame: this runs for every object of every frame.
    const double setting = Frame_Splash_Level();
    const bool spark = (categoryBits & (category_player | category_bullet)) != 0;
    // At the lowest particle setting (whatever truncates to 0, or no number) only the player and
    // bullets leave a trail; most objects stop here, before the setting is made a whole number.
    if (!spark && !(std::fabs(setting) >= 1.0)) return;
    const int level = to_int(setting);

    Vorpane::Video::Base::Color c = color;
    if (spark) {
        uint32_t g = static_cast<uint32_t>(game_rand() % 256);
        uint32_t h = static_cast<uint32_t>(game_rand() % 256);
        c = 0xff000000u | (g << 16) | (std::min(g, h) << 8) | 0xffu;
    }
    double v = static_cast<double>(game_rand()) / GAME_RAND_MAX * 8 - 4;
    double u = static_cast<double>(game_rand()) / GAME_RAND_MAX * 8 - 4;
    splash* p = Splash_Create(x + u, y + v, c);
    if (!p) return;
    p->tailX = vx / 100;
    p->tailY = vy / 100;
    p->vx = -vx / 100;
    p->vy = -vy / 100;
    p->life = s > 300 ? 15 : 30;
    if (level < 2) p->life /= 2;
}

void base::onCollision(short category, base* other) {
    // Any bullet destroys whatever keeps this rule, young enemies included; whether the kill is
    // scored and sounded is decided by the category field when the object is deleted.
    if (dead || !(category & category_bullet)) return;
    if (other && (other->categoryBits & category_enemy) && (categoryBits & category_enemy)) {
        // The destructor credits the score again: a kill by an enemy's bullet is worth nothing.
        // An object that is not scored is not charged either, or the kill would cost points.
        std::cout << name << spawnId << " collided with enemy bullet, subtract " << score;
        total_score -= score;
    }
    killed = true;
    dead = true;
    if (other) other->dead = true;
}

} // namespace objects

namespace {

// Plain values, never destroyed: a record freed while the program exits still finds them.
constexpr size_t max_spare_records = 4096;
void* spare_records[max_spare_records];
size_t spare_record_count = 0;

} // namespace

void* ContactRecord::operator new(size_t size) {
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer must see every record's own lifetime
    if (size == sizeof(ContactRecord) && spare_record_count > 0) return spare_records[--spare_record_count];
#endif
    return ::operator new(size);
}

void ContactRecord::operator delete(void* p, size_t size) noexcept {
#if !defined(__SANITIZE_ADDRESS__)
    if (p && size == sizeof(ContactRecord) && spare_record_count < max_spare_records) {
        spare_records[spare_record_count++] = p;
        return;
    }
#endif
    ::operator delete(p);
}

void ContactListener::BeginContact(b2Contact* contact) {
    // Inside the step the world is locked: only queue, react after the step.
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    auto* a = reinterpret_cast<objects::base*>(fa->GetBody()->GetUserData().pointer);
    auto* b = reinterpret_cast<objects::base*>(fb->GetBody()->GetUserData().pointer);
    if (a) contacts.push_back(new ContactRecord{a, static_cast<int16_t>(fb->GetFilterData().categoryBits), b});
    if (b) contacts.push_back(new ContactRecord{b, static_cast<int16_t>(fa->GetFilterData().categoryBits), a});
}

objects::base* Object_Add(std::string id, float x, float y) {
    if (x == 0 && y == 0) {
        x = static_cast<float>(static_cast<double>(game_rand()) / GAME_RAND_MAX * grid_w);
        y = static_cast<float>(static_cast<double>(game_rand()) / GAME_RAND_MAX * grid_h);
    }
    auto it = obj_plugins.find(id);
    if (it == obj_plugins.end() || !it->second || !it->second->create) return nullptr;
    objects::base* o = it->second->create(x, y);
    if (!o) return nullptr;
    if (ruleset) ruleset->onObjectCreate(o);
    obj.push_back(o);
    ++list_changes;
    return o;
}

int Object_Add(objects::base* o) {
    if (!o) {
        Error_Report(object_source, "int Object_Add(objects::base*)", line_object_add, "A null object is not added");
        return -1;
    }
    obj.push_back(o);
    ++list_changes;
    return static_cast<int>(obj.size()) - 1;
}

// Every deletion takes the entry out of the list before the destructor runs: a destructor may
// append objects (splitters split, turrets leave bullets), and nothing may keep an index or a
// reference into `obj` across it.
static void delete_entry(size_t i) {
    objects::base* o = obj[i];
    obj.erase(obj.begin() + static_cast<std::ptrdiff_t>(i));
    ++list_changes;
    if (!o) return;
    clear_player_slots(o);
    delete o;
}

int Object_Delete() {
    // A destructor that deletes another object only marks it: it goes later in this walk, or at
    // the next purge, and the walk's index stays right.
    if (object_pass_depth > 0) return 0; // a walk over the list is running: it would lose its place
    Object_Pass pass;
    int count = 0;
    // One walk that closes up behind the dead, instead of an erase each: a bomb that clears a
    // crowd would move the rest of the list once per victim. Each entry still leaves the list
    // before its destructor runs; the places emptied so far hold null meanwhile, so a destructor
    // sees the same objects in the same order, and what it appends is walked in turn.
    size_t kept = 0;
    for (size_t i = 0; i < obj.size(); ++i) {
        objects::base* o = obj[i];
        if (o && o->dead) {
            obj[i] = nullptr;
            ++list_changes;
            clear_player_slots(o);
            delete o;
            ++count;
        } else if (kept++ != i) {
            obj[kept - 1] = o;
            obj[i] = nullptr;
        }
    }
    obj.resize(kept);
    return count;
}

void Object_Delete(objects::base* o) {
    auto it = std::find(obj.begin(), obj.end(), o);
    if (it == obj.end()) return;
    // Inside a pass, the walk's index and the queued contacts still name the object: it only
    // dies, and the purge removes it.
    if (object_pass_depth > 0) {
        if (o) o->dead = true;
        return;
    }
    delete_entry(static_cast<size_t>(it - obj.begin()));
}

void Object_Delete(unsigned short i) {
    if (i >= obj.size()) {
        Error_Report(object_source, "void Object_Delete(short unsigned int)", line_object_delete,
                     "Index " + std::to_string(i) + " is past the end of the " + std::to_string(obj.size()) +
                         " objects");
        return;
    }
    if (object_pass_depth > 0) {
        if (obj[i]) obj[i]->dead = true;
        return;
    }
    delete_entry(i);
}

namespace {

// An object with its place in the draw order as one integer, taken once per sort: numbers by y
// (the bits of a double, turned so that integers order as the numbers do, -0 as 0), then every
// NaN, then the player. Two keys compare as Draw_Less compares their objects, so the sort makes
// the same comparisons and ends in the same order.
struct DrawKey {
    int64_t rank;
    objects::base* object;
};

constexpr int64_t nan_rank = INT64_MAX - 1;
constexpr int64_t player_rank = INT64_MAX;

int64_t Draw_Rank(bool player, double y) {
    if (player) return player_rank;
    if (std::isnan(y)) return nan_rank;
    int64_t bits;
    const double sum = y + 0.0; // -0 becomes 0, which compares equal to it
    std::memcpy(&bits, &sum, sizeof bits);
    // Negative doubles order backwards as integers; infinity stays below the two ranks above.
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

bool Draw_Less(bool a_player, double a_y, bool b_player, double b_y) {
    if (a_player) return false;
    if (b_player) return true;
    // A plain < on a NaN breaks the sort's ordering; NaNs go after every number, among themselves
    // equal.
    const bool a_nan = std::isnan(a_y);
    const bool b_nan = std::isnan(b_y);
    if (a_nan || b_nan) return !a_nan && b_nan;
    return a_y < b_y;
}

std::vector<DrawKey> draw_keys; // reused from frame to frame

// The last answer of Object_First_Player and the list it was read from.
struct FirstPlayer {
    const objects::base* const* data = nullptr;
    size_t size = 0;
    unsigned changes = 0;
    size_t at = 0;
    objects::base* found = nullptr;
};
FirstPlayer first_player;

// Sorts keys by rank with an insertion sort, if that takes no more moves than a few per key and
// leaves no two ranks equal; otherwise returns false, the keys in some order of their own.
bool Nearly_Sorted_In_Place(std::vector<DrawKey>& keys) {
    const size_t n = keys.size();
    size_t budget = 2 * n + 16;
    DrawKey* const k = keys.data();
    for (size_t i = 1; i < n; ++i) {
        if (k[i - 1].rank < k[i].rank) continue;
        if (k[i - 1].rank == k[i].rank) return false;
        const DrawKey moving = k[i];
        size_t at = i;
        do {
            if (budget-- == 0) return false;
            k[at] = k[at - 1];
            --at;
        } while (at > 0 && moving.rank < k[at - 1].rank);
        if (at > 0 && k[at - 1].rank == moving.rank) return false;
        k[at] = moving;
    }
    return true;
}

// Against a string of known length, most names differ in length and are told apart at once.
inline bool Is_Player(const objects::base* o) {
    static constexpr char player[] = "Player";
    return o->name.size() == sizeof player - 1 && o->name.compare(0, sizeof player - 1, player) == 0;
}

} // namespace

bool Object_Compare(objects::base* a, objects::base* b) { return Draw_Less(Is_Player(a), a->y, Is_Player(b), b->y); }

void Object_Sort(std::vector<objects::base*>& list) {
    ++list_changes;
    auto take_keys = [&list] {
        draw_keys.resize(list.size());
        DrawKey* key = draw_keys.data();
        for (objects::base* o : list) *key++ = {Draw_Rank(Is_Player(o), o->y), o};
    };
    take_keys();
    // From one frame to the next only a few neighbours trade places, so the list sorted last frame
    // needs only a few moves of an insertion sort. When no two ranks are equal there is just one
    // sorted order, std::sort's too; equal ranks, or a list far from sorted (a wave just spawned),
    // go to std::sort, which alone says where its equal elements end up.
    if (!Nearly_Sorted_In_Place(draw_keys)) {
        take_keys();
        // The same comparisons on the same sequence: the same order as sorting the list itself.
        std::sort(draw_keys.begin(), draw_keys.end(),
                  [](const DrawKey& a, const DrawKey& b) { return a.rank < b.rank; });
    }
    for (size_t i = 0; i < list.size(); ++i) list[i] = draw_keys[i].object;
}

objects::base* Object_First_Player() {
    // Every chaser asks every frame, and the draw order puts the player last: walking the list
    // each time costs a crowd the square of its size. The answer stands while nothing was added,
    // deleted or sorted, and the object found still holds its place and its category.
    FirstPlayer& m = first_player;
    if (m.data == obj.data() && m.size == obj.size() && m.changes == list_changes &&
        (m.found ? obj[m.at] == m.found && (m.found->categoryBits & category_player) : true))
        return m.found;
    m = FirstPlayer{obj.data(), obj.size(), list_changes, 0, nullptr};
    for (size_t i = 0; i < obj.size(); ++i)
        if (obj[i] && (obj[i]->categoryBits & category_player)) {
            m.at = i;
            m.found = obj[i];
            break;
        }
    return m.found;
}

void Object_Init() {
    if (!world) {
        Error_Report(object_source, "void Object_Init()", line_object_init,
                     "No physics world to install the contact listener in");
        return;
    }
    world->SetContactListener(&contactlistener);
}

void Object_Reset_Preload() { preload_state = 0; }

void Object_Preload() {
    if (preload_state == 2) return;
    if (preload_state == 0) {
        preload_state = 1;
        preload_it = obj_plugins.begin();
        preload_i = 0;
        if (preload_it == obj_plugins.end()) {
            preload_state = 2;
            return;
        }
    }
    ObjectKindEntry* entry = preload_it->second;
    if (entry && entry->preload && !entry->preload(preload_i)) {
        ++preload_i;
        return;
    }
    ++preload_it;
    preload_i = 0;
    if (preload_it == obj_plugins.end()) preload_state = 2;
}
