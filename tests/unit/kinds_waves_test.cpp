// The default mode's densest wave with the real diamonds: a burst's bodies start inside the walls,
// and as long as their corner's quarter has room, touching neither a wall nor each other, so the
// physics has nothing to push apart.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "game/vexa.h"
#include "rulesets/default.h"
#include "support/kinds.h"

namespace {

using rulesets::def;

class DensestWave : public kindtest::KindsTest {
protected:
    void SetUp() override {
        kindtest::KindsTest::SetUp();
        static plugin_def record = [] {
            plugin_def d;
            d.kind = plugin_kind_ruleset;
            d.name = "default";
            d.createRuleset = rulesets::Create_Default;
            return d;
        }();
        if (!rs_plugins.count("default")) Plugin_Process(&record);
        config["ruleset"].AssignString("default");
        in_game = true;
        Frame();
        ASSERT_TRUE(in_game && world) << "the default mode did not start";
    }

    static bool Touch(objects::base* a, objects::base* b) {
        const b2Fixture* fa = a->body->GetFixtureList();
        const b2Fixture* fb = b->body->GetFixtureList();
        return b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, a->body->GetTransform(), b->body->GetTransform());
    }
};

// Every step of a burst, before the world steps: each new diamond's shape with its skin lies inside
// the walls, and up to difficulty 25 (300 rounds a corner) touches no diamond of the burst.
TEST_F(DensestWave, BurstStartsInsideTheWallsAndTouchingFree) {
    struct Row {
        int difficulty;
        bool touching_free;
    };
    for (const Row& row : {Row{3, true}, Row{10, true}, Row{25, true}, Row{30, false}}) {
        SCOPED_TRACE(row.difficulty);
        for (objects::base* o : obj)
            if (o != players[0]) o->dead = true;
        Object_Delete();
        auto* mode = static_cast<def*>(ruleset);
        def::difficulty = static_cast<uint8_t>(row.difficulty);
        def::wave = 0;
        std::vector<objects::base*> burst;
        int touches = 0;
        for (uint32_t L : {231u, 5u, 10u, 15u, 20u, 25u}) {
            const size_t from = obj.size();
            mode->spawnStep(L, 100);
            ASSERT_EQ(obj.size() - from, static_cast<size_t>(8 * row.difficulty));
            for (size_t i = from; i < obj.size(); ++i) {
                objects::base* o = obj[i];
                ASSERT_EQ(o->name, "Diamond");
                ASSERT_NE(o->body, nullptr);
                const b2AABB box = o->body->GetFixtureList()->GetAABB(0);
                EXPECT_GT(box.lowerBound.x * 40, grid_s) << o->x << ", " << o->y;
                EXPECT_GT(box.lowerBound.y * 40, grid_s) << o->x << ", " << o->y;
                EXPECT_LT(box.upperBound.x * 40, grid_w) << o->x << ", " << o->y;
                EXPECT_LT(box.upperBound.y * 40, grid_h) << o->x << ", " << o->y;
                for (objects::base* other : burst) touches += Touch(o, other);
                burst.push_back(o);
            }
        }
        // At 30, 360 rounds a corner are more than its quarter holds apart.
        if (row.touching_free) {
            EXPECT_EQ(touches, 0);
        }
    }
}

} // namespace
