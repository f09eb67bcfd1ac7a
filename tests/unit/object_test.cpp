// The field objects on a real Box2D world: units and the push of changed fields, forces, shapes and
// their refusals, the contact queue, the default collision rule, the trail and the death effects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

// Tests the object binding against a real zero-gravity b2World that SetUp creates fresh for every
// test, with WatchMode installed as the ruleset so deletions and scores can be read back. A Probe
// made while the world exists gets its body at construction. A frame is driven by hand: preProcess
// pulls body state into the pixel and degree fields, postProcess pushes changed fields back, Step
// advances the world, and Deliver hands the queued contact records to onCollision as the frame
// loop does. Grid_Move is defined here so drawFX's grid pushes land in grid_pushes. SetUp and
// TearDown both reset the shared globals (world, ruleset, score, config, splash_list, obj,
// contacts, the death sound) so no case sees another's leftovers.
struct GridPush {
    short x, y, dx, dy, dz;
    bool flag;
};
// Holds one entry per Grid_Move call, in call order; cleared in SetUp and again before each drawFX
// case.
std::vector<GridPush> grid_pushes;

} // namespace

// Stands in for the core's grid push, so the trail's arguments can be read back exactly.
__attribute__((visibility("default"))) void Grid_Move(short x, short y, short dx, short dy, short dz, bool flag) {
    grid_pushes.push_back({x, y, dx, dy, dz, flag});
}

namespace {

// A kind with nothing of its own: a circle of 10 px at density 40 (1 kg/m² inside the library).
class Probe : public objects::base {
public:
    // Density 40 is in pixel units, so for the default 10 px (0.25 m) radius the body mass is
    // pi·0.0625 ≈ 0.196 kg. With no world nothing is created, which the no-world test relies on.
    explicit Probe(double px = 100, double py = 100, double r = 10) {
        name = "Probe";
        if (world) initPhysics(px, py, r, 40, 0);
    }
    void ai() override {}
    void onDraw() override {}
    void loadGraphics() override {}
};

// A mode that only watches what the core tells it and credits scores as a mode does.
class WatchMode : public rulesets::base {
public:
    void init() override {}
    void main() override {}
    void onObjectCreate(objects::base* o) override { created.push_back(o); }
    // Credits the object's score on every delete it is told about, so total_score shows what the
    // core reported.
    void onObjectDelete(objects::base* o) override {
        deleted.push_back(o->name);
        total_score += o->score;
    }
    std::vector<objects::base*> created;
    std::vector<std::string> deleted;
};

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        objects::base::death_sound = nullptr; // it belongs to the previous test's audio core
        // Zero gravity, so a body moves only by the velocities and forces the tests give it; the
        // force test's expected speeds depend on that.
        world = new b2World(b2Vec2(0, 0));
        world->SetAllowSleeping(true);
        // Runs after the world exists; the no-world test shows the same call adds a report when
        // world is null.
        Object_Init();
        // Points the core at this fixture's mode, so create and delete notifications land in
        // created and deleted.
        ruleset = &mode;
        total_score = 0;
        grid_pushes.clear();
        splash_list.clear();
        config.clear();
    }
    void TearDown() override {
        // Objects go before the world because their destructors destroy their bodies; deleting the
        // world first would leave those bodies dangling.
        for (objects::base* o : obj) delete o;
        obj.clear();
        for (ContactRecord* c : contacts) delete c;
        contacts.clear();
        splash_list.clear();
        // Player slots may point at objects just deleted, so they are cleared before the next
        // test.
        for (objects::base*& p : players) p = nullptr;
        ruleset = nullptr;
        delete world;
        world = nullptr;
        objects::base::death_sound = nullptr;
        config.clear();
    }

    void Step() {
        // One 1/60 s step. With no gravity, a constant acceleration a changes the velocity by
        // exactly a/60 in one step, which the force test checks.
        world->Step(1.0f / 60.0f, 10, 10);
        // Forces applied by postProcess therefore act for one step only.
        world->ClearForces();
    }

    // What the frame loop does with the queue after the step.
    void Deliver() {
        for (ContactRecord* c : contacts) {
            // The queue owns its records, so each is deleted once delivered and the queue is left
            // empty.
            c->self->onCollision(c->otherCategory, c->other);
            delete c;
        }
        contacts.clear();
    }

    // Counts Sound::Play calls made with exactly this file name.
    size_t Plays(const std::string& file) {
        size_t n = 0;
        for (const testkit::Call& c : engine.audio.Named("Sound::Play"))
            if (c.text == file) ++n;
        return n;
    }

    testkit::TestEngine engine;
    WatchMode mode;
};

// ---- the physics binding ----

TEST_F(ObjectTest, FieldsAreInPixelsAndDegreesBodyInMetresAndRadians) {
    // 40 px per metre: 100 px becomes 2.5 m and 50 px becomes 1.25 m.
    Probe p(100, 50);
    ASSERT_NE(p.body, nullptr);
    EXPECT_FLOAT_EQ(p.body->GetPosition().x, 2.5f);
    EXPECT_FLOAT_EQ(p.body->GetPosition().y, 1.25f);
    EXPECT_DOUBLE_EQ(p.x, 100);
    EXPECT_DOUBLE_EQ(p.y, 50);
    EXPECT_DOUBLE_EQ(p.radius, 10);
    EXPECT_FLOAT_EQ(static_cast<float>(p.mass), p.body->GetMass());
    EXPECT_NEAR(p.mass, pi * 0.25 * 0.25, 1e-6);
    // The body's user data holds the object's address, which is how contacts find their objects.
    EXPECT_EQ(reinterpret_cast<objects::base*>(p.body->GetUserData().pointer), &p);

    // Pushed values convert the same way: 90° to pi/2, 80 and -40 px/s to 2 and -1 m/s, 180°/s to
    // pi rad/s.
    p.angle = 90;
    p.vx = 80;
    p.vy = -40;
    p.angularVelocity = 180;
    p.postProcess();
    EXPECT_NEAR(p.body->GetAngle(), pi / 2, 1e-6);
    EXPECT_FLOAT_EQ(p.body->GetLinearVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(p.body->GetLinearVelocity().y, -1.0f);
    EXPECT_NEAR(p.body->GetAngularVelocity(), pi, 1e-6);

    // The pull sets lastAngle to the read angle, so a later postProcess sees the angle as
    // unchanged.
    p.preProcess();
    EXPECT_NEAR(p.angle, 90, 1e-4);
    EXPECT_NEAR(p.angularVelocity, 180, 1e-4);
    EXPECT_DOUBLE_EQ(p.vx, 80);
    EXPECT_DOUBLE_EQ(p.lastAngle, p.angle);
}

TEST_F(ObjectTest, PostProcessMovesTheBodyOnlyForChangedFields) {
    Probe p(100, 50);
    // 1 m/s and 0.5 rad/s in the body become 40 px/s and about 28.6°/s in the fields on the pull.
    p.body->SetLinearVelocity(b2Vec2(1, 0));
    p.body->SetAngularVelocity(0.5f);
    p.preProcess();
    EXPECT_DOUBLE_EQ(p.vx, 40);

    // The body moved on since the pull; a kind that wrote nothing must not pull it back, but its
    // velocities are written back all the same.
    Step();
    // One step at 1 m/s moves x by 1/60 m past 2.5.
    const float moved = p.body->GetPosition().x;
    ASSERT_GT(moved, 2.5f);
    p.body->SetLinearVelocity(b2Vec2(0, 0));
    p.body->SetAngularVelocity(0);
    // Position is kept because x, y and angle match what was pulled, but the velocities from the
    // fields (1 m/s, 0.5 rad/s) overwrite the zeroed body values.
    p.postProcess();
    EXPECT_EQ(p.body->GetPosition().x, moved);
    EXPECT_FLOAT_EQ(p.body->GetLinearVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(p.body->GetAngularVelocity(), 0.5f);

    struct Case {
        const char* what;
        double dx, dy, dangle;
    } cases[] = {{"x", 40, 0, 0}, {"y", 0, -20, 0}, {"angle", 0, 0, 45}};
    // Each case changes one field after a fresh pull; only that change reaches the body, e.g. x +
    // 40 px moves it 1 m and angle + 45 turns it pi/4.
    for (const Case& c : cases) {
        p.preProcess();
        const b2Vec2 before = p.body->GetPosition();
        const float angle_before = p.body->GetAngle();
        p.x += c.dx;
        p.y += c.dy;
        p.angle += c.dangle;
        p.postProcess();
        EXPECT_NEAR(p.body->GetPosition().x, before.x + c.dx / 40, 1e-5) << c.what;
        EXPECT_NEAR(p.body->GetPosition().y, before.y + c.dy / 40, 1e-5) << c.what;
        EXPECT_NEAR(p.body->GetAngle(), angle_before + c.dangle * pi / 180, 1e-5) << c.what;
    }
}

// A static body is still placed (200 px gives 5 m), but velocity, spin, force and acceleration are
// not applied, so one step leaves it at 5 m.
TEST_F(ObjectTest, StaticBodyIsMovedButGetsNoVelocity) {
    Probe p(100, 50);
    p.body->SetType(b2_staticBody);
    p.preProcess();
    p.x = 200;
    p.vx = 100;
    p.angularVelocity = 90;
    p.fx = 5;
    p.ax = 3;
    p.postProcess();
    EXPECT_FLOAT_EQ(p.body->GetPosition().x, 5.0f);
    EXPECT_EQ(p.body->GetLinearVelocity().x, 0);
    EXPECT_EQ(p.body->GetAngularVelocity(), 0);
    Step();
    EXPECT_FLOAT_EQ(p.body->GetPosition().x, 5.0f);
}

TEST_F(ObjectTest, ForceAndStandingAccelerationTimesMass) {
    Probe p(100, 50);
    const double m = p.mass;
    p.preProcess();
    // Fields ax and ay are treated as m/s² and multiplied by the mass, so with fx = 3 N one step
    // gives (3/m + 2)/60 m/s in x.
    p.ax = 2; // m/s², passed on unconverted
    p.fx = 3; // N
    p.ay = -1;
    p.postProcess();
    Step();
    EXPECT_NEAR(p.body->GetLinearVelocity().x, (3 / m + 2) / 60, 1e-5);
    EXPECT_NEAR(p.body->GetLinearVelocity().y, -1.0 / 60, 1e-5);

    // The frame's force is gone at the next pull; the standing acceleration is not.
    p.preProcess();
    EXPECT_EQ(p.fx, 0);
    EXPECT_EQ(p.ax, 2);
    const float vx = p.body->GetLinearVelocity().x;
    p.postProcess();
    Step();
    EXPECT_NEAR(p.body->GetLinearVelocity().x, vx + 2.0 / 60, 1e-5);

    // A new shape starts without one, and keeps the mass of the last initPhysics.
    p.updatePhysics(20, 40, 0);
    EXPECT_EQ(p.ax, 0);
    EXPECT_EQ(p.ay, 0);
    EXPECT_DOUBLE_EQ(p.radius, 20);
    EXPECT_DOUBLE_EQ(p.mass, m);
    EXPECT_GT(p.body->GetMass(), 3 * m);
    EXPECT_EQ(p.body->GetFixtureList()->GetNext(), nullptr);
    p.ax = 7;
    // A second initPhysics clears the acceleration and leaves one body in the world, so the old
    // body is replaced and not added to.
    p.initPhysics(100, 50, 10, 40, 0);
    EXPECT_EQ(p.ax, 0);
    EXPECT_EQ(world->GetBodyCount(), 1);
}

// Flags and filter fields are read at initPhysics time. Damping becomes 4, and the density and
// restitution arguments are divided by 40 (80 gives 2, 40 gives 1).
TEST_F(ObjectTest, InitPhysicsCopiesFlagsAndFilterIntoTheBody) {
    Probe p;
    p.damped = true;
    p.isBullet = true;
    p.categoryBits = 0x80;
    p.maskBits = 0x12f;
    p.initPhysics(10, 20, 5, 80, 40);
    b2Fixture* f = p.body->GetFixtureList();
    EXPECT_EQ(p.body->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(p.body->GetLinearDamping(), 4.0f);
    EXPECT_TRUE(p.body->IsBullet());
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x80);
    EXPECT_EQ(f->GetFilterData().maskBits, 0x12f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 2.0f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 1.0f);
    EXPECT_EQ(f->GetFriction(), 0);

    // Changing the fields alone leaves the fixture as it was; refilter copies them in and
    // setSensor toggles the sensor flag.
    p.categoryBits = 0x20;
    p.maskBits = 0x1df;
    EXPECT_EQ(f->GetFilterData().maskBits, 0x12f); // fields reach the fixture only on request
    p.refilter();
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x20);
    EXPECT_EQ(f->GetFilterData().maskBits, 0x1df);
    p.setSensor(true);
    EXPECT_TRUE(f->IsSensor());
    p.setSensor(false);
    EXPECT_FALSE(f->IsSensor());

    // This overload takes pixels: 400, 80 sets x to 400 and places the body at 10 m, 2 m.
    p.SetPosition(b2Vec2(400, 80));
    EXPECT_DOUBLE_EQ(p.x, 400);
    EXPECT_FLOAT_EQ(p.body->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(p.body->GetPosition().y, 2.0f);
}

TEST_F(ObjectTest, ConvexPolygonBecomesAPolygonFixture) {
    Probe p;
    // A 40 px square about the origin: 1 m², at density 40 px units that is 1 kg.
    p.initPhysics(200, 200, {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}, 40, 0);
    // The 40 px square is 1 m on a side, so density 40 in pixel units gives 1 kg.
    ASSERT_NE(p.body, nullptr);
    b2Fixture* f = p.body->GetFixtureList();
    ASSERT_EQ(f->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(static_cast<b2PolygonShape*>(f->GetShape())->m_count, 4);
    // A polygon sets the radius field to the float value 0.01.
    EXPECT_DOUBLE_EQ(p.radius, static_cast<double>(0.01f));
    EXPECT_NEAR(p.mass, 1.0, 1e-5);
    EXPECT_EQ(f->GetNext(), nullptr);

    // Replacing with a triangle still leaves a single fixture, now with three vertices.
    p.updatePhysics(std::vector<b2Vec2>{{0, -30}, {26, 15}, {-26, 15}}, 40, 0);
    f = p.body->GetFixtureList();
    ASSERT_EQ(f->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(static_cast<b2PolygonShape*>(f->GetShape())->m_count, 3);
    EXPECT_EQ(f->GetNext(), nullptr);
}

// Each of these would abort the program inside the library; each gives one report and a circle
// that reaches as far as the farthest vertex.
TEST_F(ObjectTest, UnusablePolygonsBecomeCirclesOfTheSameReach) {
    // Every case runs through both initPhysics and updatePhysics, each on a fresh Probe with its
    // own report capture.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<b2Vec2> vertices;
        double reach;
    } cases[] = {
        {"empty", {}, 0},
        {"two points", {{0, 0}, {30, 40}}, 50},
        {"nine points", {{10, 0}, {8, 6}, {3, 9}, {-3, 9}, {-8, 6}, {-10, 0}, {-8, -6}, {-3, -9}, {3, -9}}, 10},
        {"collinear", {{-10, 0}, {0, 0}, {20, 0}}, 20},
        {"one point thrice", {{5, 0}, {5, 0}, {5, 0}}, 5},
        {"welded corners", {{0, 0}, {0.01f, 0}, {0, 0.01f}}, 0.01},
        {"sliver", {{-10, 0}, {10, 0}, {0, 1e-5f}}, 10},
        {"not a number", {{0, 0}, {static_cast<float>(nan), 0}, {0, 10}}, 10},
        {"infinite", {{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {0, 10}}, 10},
    };
    // Reach is the farthest vertex's distance in pixels, and the circle's radius is that over 40:
    // (30, 40) reaches 50 px, giving 1.25 m. The NaN and infinite cases expect 10, the distance of
    // the finite (0, 10).
    for (const Case& c : cases) {
        for (bool update : {false, true}) {
            Probe p;
            testkit::ReportCapture reports;
            if (update)
                p.updatePhysics(c.vertices, 40, 0);
            else
                p.initPhysics(100, 100, c.vertices, 40, 0);
            ASSERT_EQ(reports.lines.size(), 1u) << c.what;
            const std::string function =
                update ? "void objects::Physics::updatePhysics(std::vector<b2Vec2>, double, double)"
                       : "void objects::Physics::initPhysics(double, double, std::vector<b2Vec2>, double, double)";
            // rfind with start 0 returning 0 means the report line begins with this prefix, which
            // names the function that refused.
            EXPECT_EQ(reports.lines[0].rfind("Error:../src/game/object:" + function + ":", 0), 0u) << reports.lines[0];
            ASSERT_NE(p.body, nullptr) << c.what;
            b2Fixture* f = p.body->GetFixtureList();
            ASSERT_EQ(f->GetType(), b2Shape::e_circle) << c.what;
            EXPECT_EQ(f->GetNext(), nullptr) << c.what;
            EXPECT_NEAR(f->GetShape()->m_radius, c.reach / 40, 1e-6) << c.what;
            EXPECT_NEAR(p.radius, c.reach, 1e-4) << c.what;
        }
    }
    // The fallback circles, including the zero-radius one, leave the world able to step.
    Step(); // the world still steps
}

TEST_F(ObjectTest, NoWorldNoBodyAndAReport) {
    // The world is set aside rather than deleted so TearDown can still delete it once it is
    // restored.
    b2World* saved = world;
    world = nullptr;
    {
        testkit::ReportCapture reports;
        Probe p;
        p.initPhysics(1, 2, 3, 4, 5);
        p.initPhysics(1, 2, {{0, 0}, {10, 0}, {0, 10}}, 4, 5);
        EXPECT_EQ(p.body, nullptr);
        // One report per initPhysics call; the first names the circle overload.
        ASSERT_EQ(reports.lines.size(), 2u);
        EXPECT_NE(reports.lines[0].find(
                      "../src/game/object:void objects::Physics::initPhysics(double, double, double, double, double):"),
                  std::string::npos);
        // Without a body the per-frame calls and the later changes are harmless.
        p.preProcess();
        p.postProcess();
        p.refilter();
        p.setSensor(true);
        p.SetPosition(7, 8);
        EXPECT_EQ(p.x, 7);
        // Shape replacement with no body reports, as does Object_Init with no world, giving the
        // counts 3 and 4.
        p.updatePhysics(3, 4, 5);
        EXPECT_EQ(reports.lines.size(), 3u);
        Object_Init();
        EXPECT_EQ(reports.lines.size(), 4u);
    }
    world = saved;
}

// Changing the world from inside the step aborts the library; the binding refuses instead.
TEST_F(ObjectTest, NoBodyChangesWhileTheWorldSteps) {
    // Replaces the core's contact listener for this test, so BeginContact runs in the middle of
    // Step while the world is locked.
    struct Meddler : b2ContactListener {
        Probe* victim = nullptr;
        void BeginContact(b2Contact*) override {
            victim->initPhysics(300, 300, 5, 40, 0);
            victim->updatePhysics(8, 40, 0);
            victim->SetPosition(400, 400);
            victim->postProcess();
        }
    } meddler;
    // Centres 5 px apart with 10 px radii overlap, so the first step begins a contact.
    Probe a(100, 100), b(105, 100);
    meddler.victim = &a;
    world->SetContactListener(&meddler);
    testkit::ReportCapture reports;
    Step();
    // Three of the four meddling calls report; the radius stays 10 and there are still only the
    // two bodies, so the refused calls changed nothing.
    EXPECT_EQ(reports.lines.size(), 3u);
    EXPECT_DOUBLE_EQ(a.radius, 10);
    EXPECT_EQ(world->GetBodyCount(), 2);
    Object_Init();
}

// ---- the contact queue ----

TEST_F(ObjectTest, WallContactReachesOnlyTheObject) {
    // A body with no object in its user data stands in for a wall, with the left-wall category on
    // its one edge fixture.
    b2BodyDef def;
    b2Body* wall = world->CreateBody(&def);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(20, 0));
    b2FixtureDef fd;
    fd.shape = &edge;
    fd.filter.categoryBits = category_wall_left;
    wall->CreateFixture(&fd);

    Probe bullet;
    bullet.categoryBits = 0x80;
    bullet.maskBits = 0x12f;
    // At y = 4 px (0.1 m) with radius 5 px (0.125 m) the bullet overlaps the edge at y = 0 from
    // the start.
    bullet.initPhysics(100, 4, 5, 40, 0);
    Step();
    // Only the object side is queued; the wall side gets no record and the bullet's record carries
    // no other object.
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts.front()->self, &bullet);
    EXPECT_EQ(contacts.front()->otherCategory, 1);
    EXPECT_EQ(contacts.front()->other, nullptr);
    Deliver(); // the default rule ignores walls
    EXPECT_FALSE(bullet.dead);
}

TEST_F(ObjectTest, BothSidesQueuedInFixtureOrderSensorsToo) {
    // The two overlapping probes give one contact, and the sensor flag does not stop its records
    // being queued.
    Probe enemy(100, 100);
    Probe sensor(110, 100);
    sensor.categoryBits = 0x100;
    sensor.refilter();
    sensor.setSensor(true);
    Step();
    ASSERT_EQ(contacts.size(), 2u);
    b2Contact* c = world->GetContactList();
    ASSERT_NE(c, nullptr);
    auto object_of = [](b2Fixture* f) { return reinterpret_cast<objects::base*>(f->GetBody()->GetUserData().pointer); };
    // The first record is fixture A's side and the second mirrors it, each carrying the other
    // fixture's category.
    const ContactRecord* first = contacts.front();
    const ContactRecord* second = contacts.back();
    EXPECT_EQ(first->self, object_of(c->GetFixtureA()));
    EXPECT_EQ(first->other, object_of(c->GetFixtureB()));
    EXPECT_EQ(first->otherCategory, static_cast<int16_t>(c->GetFixtureB()->GetFilterData().categoryBits));
    EXPECT_EQ(second->self, first->other);
    EXPECT_EQ(second->other, first->self);
    EXPECT_EQ(second->otherCategory, static_cast<int16_t>(c->GetFixtureA()->GetFilterData().categoryBits));
}

TEST_F(ObjectTest, PlayerBulletContactKillsTheEnemy) {
    auto* enemy = new Probe(100, 100);
    enemy->score = 25;
    auto* bullet = new Probe();
    bullet->categoryBits = 0x80;
    bullet->maskBits = 0x12f;
    bullet->initPhysics(108, 100, 4, 40, 0);
    // Object_Add hands ownership to obj, so Object_Delete and TearDown delete these, not the test.
    Object_Add(enemy);
    Object_Add(bullet);
    Step();
    Deliver();
    EXPECT_TRUE(enemy->killed);
    EXPECT_TRUE(enemy->dead);
    EXPECT_TRUE(bullet->dead);
    EXPECT_FALSE(bullet->killed);
    // Both dead objects are removed and their bodies destroyed, but the mode hears only of the
    // killed enemy, so only its 25 is credited.
    EXPECT_EQ(Object_Delete(), 2);
    EXPECT_EQ(mode.deleted, std::vector<std::string>{"Probe"});
    EXPECT_EQ(total_score, 25);
    EXPECT_EQ(world->GetBodyCount(), 0);
}

// ---- the default collision rule ----

TEST_F(ObjectTest, DefaultCollisionRule) {
    // Each case gives the rule a fresh pair; other = -1 passes nullptr in place of an object.
    struct Case {
        const char* what;
        uint16_t self_category;
        bool self_dead;
        short category;
        int other; // -1: none (a wall), else the other's category field
        bool killed, other_dead;
        int score_after;
        const char* said;
    } cases[] = {
        {"player bullet", 0x20, false, 0x80, 0x80, true, true, 100, ""},
        {"enemy bullet", 0x20, false, 0xa0, 0xa0, true, true, 75, "Probe7 collided with enemy bullet, subtract 25"},
        {"bullet field counts", 0x20, false, 0x80, 0xa0, true, true, 75,
         "Probe7 collided with enemy bullet, subtract 25"},
        {"bullet without object", 0x20, false, 0x80, -1, true, false, 100, ""},
        {"already dead", 0x20, true, 0x80, 0x80, false, false, 100, ""},
        {"not a bullet", 0x20, false, 0x20, 0x20, false, false, 100, ""},
        {"a wall", 0x20, false, 0x01, -1, false, false, 100, ""},
        // Any bullet destroys what keeps the rule; an object whose field lacks the enemy bit is
        // not charged for an enemy's bullet, since its destruction is not credited either.
        {"not an enemy", 0x10, false, 0x80, 0x80, true, true, 100, ""},
        {"young enemy, player bullet", 0x00, false, 0x80, 0x80, true, true, 100, ""},
        {"young enemy, enemy bullet", 0x00, false, 0xa0, 0xa0, true, true, 100, ""},
    };
    for (const Case& c : cases) {
        Probe self, other;
        self.spawnId = 7;
        self.score = 25;
        self.categoryBits = c.self_category;
        self.dead = c.self_dead;
        if (c.other >= 0) other.categoryBits = static_cast<uint16_t>(c.other);
        total_score = 100;
        // The rule's message goes to stdout and is compared whole, so cases with no message expect
        // empty output.
        testing::internal::CaptureStdout();
        self.onCollision(c.category, c.other >= 0 ? &other : nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said) << c.what;
        EXPECT_EQ(self.killed, c.killed) << c.what;
        EXPECT_EQ(self.dead, c.self_dead || c.killed) << c.what;
        EXPECT_EQ(other.dead, c.other_dead) << c.what;
        EXPECT_EQ(total_score, c.score_after) << c.what;
    }
}

TEST_F(ObjectTest, AYoungEnemyShotDiesUnscoredAndSilent) {
    struct Case {
        const char* what;
        uint16_t category;
        short bullet;
        int score_after;
        size_t plays;
    } cases[] = {
        {"young, player bullet", 0x00, 0x80, 100, 0},
        {"young, enemy bullet", 0x00, 0xa0, 100, 0},
        {"armed, player bullet", 0x20, 0x80, 125, 1},
        {"armed, enemy bullet", 0x20, 0xa0, 100, 1},
    };
    // The base mode's own crediting, which looks at the category field.
    class BaseRules : public rulesets::base {
    public:
        void init() override {}
        void main() override {}
    } rules;
    ruleset = &rules;
    for (const Case& c : cases) {
        auto* enemy = new Probe();
        enemy->score = 25;
        enemy->categoryBits = c.category;
        auto* bullet = new Probe(300, 300);
        bullet->categoryBits = static_cast<uint16_t>(c.bullet);
        Object_Add(enemy);
        Object_Add(bullet);
        total_score = 100;
        // Clearing the audio log per case makes Plays count only this case's destruction.
        engine.audio.calls.clear();
        testing::internal::CaptureStdout();
        enemy->onCollision(c.bullet, bullet);
        // Read back only to end the capture; the message is checked in the rule test.
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(enemy->killed && enemy->dead && bullet->dead) << c.what;
        EXPECT_EQ(Object_Delete(), 2) << c.what;
        EXPECT_EQ(total_score, c.score_after) << c.what;
        // Only the armed enemy's kill sounds. Its player-bullet kill is credited 25 (125); its
        // enemy-bullet kill ends at 100.
        EXPECT_EQ(Plays("tollen29.wav"), c.plays) << c.what;
    }
    ruleset = &mode;
}

TEST_F(ObjectTest, KillByEnemyBulletIsWorthNothing) {
    auto* enemy = new Probe();
    enemy->score = 25;
    auto* bullet = new Probe();
    bullet->categoryBits = 0xa0;
    Object_Add(enemy);
    Object_Add(bullet);
    total_score = 100;
    testing::internal::CaptureStdout();
    // The rule charges 25 straight away (75); deleting the killed enemy then credits its 25 back,
    // so the net is zero.
    enemy->onCollision(static_cast<short>(0xa0), bullet);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(total_score, 75);
    EXPECT_EQ(Object_Delete(), 2);
    EXPECT_EQ(total_score, 100);
    EXPECT_EQ(mode.deleted.size(), 1u);
}

// ---- the trail ----

TEST_F(ObjectTest, TrailPushesTheGridAndLeavesOneParticle) {
    struct Case {
        const char* what;
        uint16_t category;
        double vx, vy;
        int splash;
        size_t pushes, particles;
        short dx, dy, dz;
        uint32_t life;
    } cases[] = {
        {"slow", 0x20, 40, 30, 2, 0, 0, 0, 0, 0, 0},
        {"slow backwards", 0x20, -50, 50, 2, 0, 0, 0, 0, 0, 0},
        {"fast enough", 0x20, 60, 0, 2, 1, 1, 6, 30, -60, 30},
        {"upwards", 0x20, 0, -60, 2, 1, 1, 30, 6, -60, 30},
        {"medium particles", 0x20, 60, 0, 1, 1, 1, 6, 30, -60, 15},
        {"very fast", 0x20, 400, 0, 2, 1, 1, 40, 200, -400, 15},
        {"very fast, medium", 0x20, 400, 0, 1, 1, 1, 40, 200, -400, 7},
        {"enemy, no particles", 0x20, 60, 0, 0, 1, 0, 6, 30, -60, 0},
        {"player, no particles", 0x10, 60, 0, 0, 1, 1, 6, 30, -60, 15},
        {"bullet, no particles", 0x80, 60, 0, 0, 1, 1, 6, 30, -60, 15},
        // Beyond 16 bits: the low 16 bits, never an undefined cast.
        {"huge", 0x20, 400000, 0, 2, 1, 1, -25536, 3392, -6784, 15},
    };
    // Each case draws on a fresh probe at (300, 200) with this case's splash setting.
    for (const Case& c : cases) {
        Probe p(300, 200);
        p.massValue = 1;
        p.categoryBits = c.category;
        p.vx = c.vx;
        p.vy = c.vy;
        // Splash 2 gives the full particle life and 1 halves it (30 to 15, 15 to 7); at 0 the
        // enemy leaves none, while player and bullet still leave one of life 15.
        config["splash"].AssignNumber(c.splash);
        grid_pushes.clear();
        splash_list.clear();
        p.drawFX();
        ASSERT_EQ(grid_pushes.size(), c.pushes) << c.what;
        ASSERT_EQ(splash_list.size(), c.particles) << c.what;
        // 60 px/s in x pushes 6, 30, -60. In the huge case 40000 wraps to -25536, 200000 to 3392
        // and -400000 to -6784.
        if (c.pushes) {
            const GridPush& g = grid_pushes[0];
            EXPECT_EQ(g.x, 300) << c.what;
            EXPECT_EQ(g.y, 200) << c.what;
            EXPECT_EQ(g.dx, c.dx) << c.what;
            EXPECT_EQ(g.dy, c.dy) << c.what;
            EXPECT_EQ(g.dz, c.dz) << c.what;
            EXPECT_TRUE(g.flag) << c.what;
        }
        // The particle's tail is the velocity over 100 and its own velocity the opposite, placed
        // within 4 px of the object.
        if (c.particles) {
            const splash& s = splash_list.front();
            EXPECT_DOUBLE_EQ(s.tailX, c.vx / 100) << c.what;
            EXPECT_DOUBLE_EQ(s.tailY, c.vy / 100) << c.what;
            EXPECT_DOUBLE_EQ(s.vx, -c.vx / 100) << c.what;
            EXPECT_DOUBLE_EQ(s.vy, -c.vy / 100) << c.what;
            EXPECT_EQ(s.life, c.life) << c.what;
            EXPECT_LE(std::fabs(s.x - 300), 4.0) << c.what;
            EXPECT_LE(std::fabs(s.y - 200), 4.0) << c.what;
            // Categories with the 0x10 or 0x80 bit take a seeded spark colour, so only the others
            // are expected white.
            if (!(c.category & 0x90)) {
                EXPECT_EQ(s.color, 0xffffffffu) << c.what;
            }
        }
    }
}

// The spark colour and the offset come from the game's generator in a fixed order: green, the
// blue limit, then the y offset before the x offset.
TEST_F(ObjectTest, SparkColourAndOffsetFollowTheSeed) {
    config["splash"].AssignNumber(2);
    game_srand(1234);
    // Reseeding with the same value and drawing in the same order reproduces the numbers drawFX
    // will draw. Each offset maps 0..32767 onto -4..4.
    const int g = game_rand() % 256, h = game_rand() % 256;
    const double v = game_rand() / 32767.0 * 8 - 4, u = game_rand() / 32767.0 * 8 - 4;
    for (uint16_t category : {uint16_t(0x10), uint16_t(0x80), uint16_t(0xa0)}) {
        Probe p(300, 200);
        p.categoryBits = category;
        p.vx = 100;
        splash_list.clear();
        // Each probe reseeds just before drawing, so all three categories get the same colour and
        // offset.
        game_srand(1234);
        p.drawFX();
        ASSERT_EQ(splash_list.size(), 1u);
        const splash& s = splash_list.front();
        // The blue-side byte is the smaller of the two draws; alpha and the low byte are fixed at
        // 0xff.
        const uint32_t expected = 0xff000000u | uint32_t(g) << 16 | uint32_t(std::min(g, h)) << 8 | 0xffu;
        EXPECT_EQ(s.color, expected) << std::hex << category;
        EXPECT_NEAR(s.x, 300 + u, 1e-4);
        EXPECT_NEAR(s.y, 200 + v, 1e-4);
    }
}

// ---- the death effects ----

TEST_F(ObjectTest, BurstSizeFollowsQuality) {
    struct Case {
        double quality;
        size_t particles;
    } cases[] = {{0, 8}, {1, 20}, {2, 32}, {1.5, 26}};
    // Burst size is 8 + 12·quality: 0 gives 8, 1 gives 20, 2 gives 32 and 1.5 gives 26.
    for (const Case& c : cases) {
        engine.video.settings["quality"].AssignNumber(c.quality);
        splash_list.clear();
        { Probe p(120, 80); }
        EXPECT_EQ(splash_list.size(), c.particles) << c.quality;
        for (const splash& s : splash_list) {
            EXPECT_FLOAT_EQ(static_cast<float>(s.x), 120.0f);
            EXPECT_EQ(s.color, 0xffffffffu);
        }
    }
    EXPECT_TRUE(mode.deleted.empty());
    EXPECT_EQ(Plays("tollen29.wav"), 0u);
    EXPECT_EQ(world->GetBodyCount(), 0);
}

// A kind's colour is its explosion's: the burst starts in it, alpha included, and as the
// particles fade only their alpha changes.
TEST_F(ObjectTest, BurstTakesTheObjectsColour) {
    engine.video.settings["quality"].AssignNumber(0);
    for (uint32_t color : {0x12345678u, 0x00ff00ffu, 0xffffffffu}) {
        splash_list.clear();
        {
            // Only the colour is set; the burst at destruction reads it.
            Probe p(120, 80);
            p.color = color;
        }
        ASSERT_EQ(splash_list.size(), 8u);
        for (splash& s : splash_list) {
            EXPECT_EQ(s.color, color) << std::hex << color;
            s.update();
            // The faded alpha does not depend on the colour's own alpha: a life of 30 after the
            // update gives 255 - lround(8.5) = 246.
            const uint32_t faded = 255 - static_cast<uint32_t>(std::lround(255.0 / s.life));
            EXPECT_EQ(s.color, (color & 0xffffff00u) | faded) << std::hex << color;
        }
    }
}

TEST_F(ObjectTest, DeathSoundLoadedOnceByTheFirstObject) {
    // The death sound is shared by all objects, and SetUp nulls it, so the first probe of this
    // test loads it and the second reuses it.
    Probe a, b;
    EXPECT_EQ(engine.audio.Count("LoadSound"), 1u);
    ASSERT_NE(objects::base::death_sound, nullptr);
    EXPECT_EQ(engine.audio.Named("LoadSound")[0].text, "tollen29.wav");
}

TEST_F(ObjectTest, DestructorTellsTheModeAndSoundsAKill) {
    struct Case {
        const char* what;
        const char* name;
        bool killed;
        uint16_t category;
        bool dying, with_mode, with_sound;
        size_t told, plays, particles;
    } cases[] = {
        {"killed enemy", "Probe", true, 0x20, false, true, true, 1, 1, 8},
        {"dead only", "Probe", false, 0x20, false, true, true, 0, 0, 8},
        {"killed while dying", "Probe", true, 0x20, true, true, true, 1, 0, 8},
        {"killed, not an enemy", "Probe", true, 0x00, false, true, true, 1, 0, 8},
        {"killed, no mode", "Probe", true, 0x20, false, false, true, 0, 1, 8},
        {"killed, no sound", "Probe", true, 0x20, false, true, false, 1, 0, 8},
        {"splash", "Splash", true, 0x20, false, true, true, 0, 0, 0},
    };
    // Quality 0 makes every burst 8 particles.
    engine.video.settings["quality"].AssignNumber(0);
    for (const Case& c : cases) {
        mode.deleted.clear();
        // A dying mode still hears of the kill but silences the sound.
        mode.dying = c.dying;
        // With no mode, no one is told and the kill still sounds.
        ruleset = c.with_mode ? &mode : nullptr;
        splash_list.clear();
        engine.audio.calls.clear();
        {
            Probe p;
            p.name = c.name;
            p.killed = c.killed;
            p.dead = true;
            p.categoryBits = c.category;
            // The sound is dropped inside the block, before the destructor runs, so only this
            // case's destruction plays nothing.
            if (!c.with_sound) objects::base::death_sound = nullptr;
        }
        EXPECT_EQ(mode.deleted.size(), c.told) << c.what;
        EXPECT_EQ(Plays("tollen29.wav"), c.plays) << c.what;
        EXPECT_EQ(splash_list.size(), c.particles) << c.what;
        EXPECT_EQ(world->GetBodyCount(), 0) << c.what;
    }
    // Restored so TearDown and later tests find the fixture's usual mode.
    mode.dying = false;
    ruleset = &mode;
}

} // namespace
