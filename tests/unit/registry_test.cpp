// The object registry: creation by id, the three deletions and the purge, the draw order, and the
// stepwise preloading of the kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

std::vector<std::string> destroyed; // tags, in the order the destructors ran

class Tagged : public objects::base {
public:
    explicit Tagged(std::string t, double py = 0, bool is_dead = false) : tag(std::move(t)) {
        name = "Tagged";
        y = py;
        dead = is_dead;
    }
    ~Tagged() override {
        destroyed.push_back(tag);
        if (onDestroy) onDestroy();
    }
    void ai() override {}
    void onDraw() override {}
    void loadGraphics() override {}

    std::string tag;
    std::function<void()> onDestroy;
};

float made_x, made_y;
int made = 0;
objects::base* make_tagged(float x, float y) {
    made_x = x;
    made_y = y;
    ++made;
    return new Tagged("made");
}
objects::base* make_nothing(float, float) { return nullptr; }

class CountingMode : public rulesets::base {
public:
    void init() override {}
    void main() override {}
    void onObjectCreate(objects::base* o) override { created.push_back(o); }
    void onObjectDelete(objects::base*) override {}
    std::vector<objects::base*> created;
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        objects::base::death_sound = nullptr;
        saved_kinds = obj_plugins;
        obj_plugins.clear();
        ruleset = &mode;
        destroyed.clear();
        made = 0;
        grid_w = 1360;
        grid_h = 1020;
    }
    void TearDown() override {
        for (objects::base* o : obj) delete o;
        obj.clear();
        splash_list.clear();
        for (objects::base*& p : players) p = nullptr;
        ruleset = nullptr;
        obj_plugins = saved_kinds;
        Object_Reset_Preload();
        objects::base::death_sound = nullptr;
    }

    void Register(const std::string& id, objects::base* (*create)(float, float), bool (*preload)(int) = nullptr) {
        entries.push_back(ObjectKindEntry{id, id, create, preload, nullptr});
        obj_plugins[id] = &entries.back();
    }

    std::vector<std::string> Tags() const {
        std::vector<std::string> out;
        for (objects::base* o : obj) out.push_back(static_cast<Tagged*>(o)->tag);
        return out;
    }

    testkit::TestEngine engine;
    CountingMode mode;
    std::map<std::string, ObjectKindEntry*> saved_kinds;
    std::list<ObjectKindEntry> entries;
};

// ---- creation ----

TEST_F(RegistryTest, AddByIdAtAPointOrARandomOne) {
    Register("pinwheel", make_tagged);

    objects::base* kept = Object_Add("pinwheel", 0, 5);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(made_x, 0.0f);
    EXPECT_EQ(made_y, 5.0f);

    // (0, 0) means anywhere in the arena; the first draw goes to x.
    game_srand(99);
    const int rx = game_rand(), ry = game_rand();
    game_srand(99);
    objects::base* placed = Object_Add("pinwheel", 0, 0);
    ASSERT_NE(placed, nullptr);
    EXPECT_FLOAT_EQ(made_x, static_cast<float>(rx / 32767.0 * 1360));
    EXPECT_FLOAT_EQ(made_y, static_cast<float>(ry / 32767.0 * 1020));

    EXPECT_EQ(obj, (std::vector<objects::base*>{kept, placed}));
    EXPECT_EQ(mode.created, (std::vector<objects::base*>{kept, placed}));
}

TEST_F(RegistryTest, UnknownOrEmptyKindCreatesNothing) {
    Register("nothing", make_nothing);
    Register("hollow", nullptr);
    obj_plugins["blank"] = nullptr;
    const size_t kinds = obj_plugins.size();
    for (const char* id : {"pinwheel", "nothing", "hollow", "blank", ""}) {
        EXPECT_EQ(Object_Add(id, 10, 10), nullptr) << id;
    }
    EXPECT_TRUE(obj.empty());
    EXPECT_TRUE(mode.created.empty());
    EXPECT_EQ(obj_plugins.size(), kinds); // the lookup adds no entry
}

TEST_F(RegistryTest, AddMadeElsewhereGivesItsIndexAndTellsNoOne) {
    EXPECT_EQ(Object_Add(new Tagged("a")), 0);
    EXPECT_EQ(Object_Add(new Tagged("b")), 1);
    EXPECT_TRUE(mode.created.empty());
    EXPECT_EQ(Tags(), (std::vector<std::string>{"a", "b"}));

    testkit::ReportCapture reports;
    EXPECT_EQ(Object_Add(static_cast<objects::base*>(nullptr)), -1);
    EXPECT_EQ(obj.size(), 2u);
    EXPECT_EQ(reports.lines.size(), 1u);
}

TEST_F(RegistryTest, AddWithoutAModeStillAppends) {
    Register("pinwheel", make_tagged);
    ruleset = nullptr;
    EXPECT_NE(Object_Add("pinwheel", 1, 1), nullptr);
    EXPECT_EQ(obj.size(), 1u);
}

// ---- deletion ----

TEST_F(RegistryTest, PurgeRemovesTheDeadInOrder) {
    struct Case {
        std::vector<std::pair<const char*, bool>> list; // tag, dead
        int count;
        std::vector<std::string> left, gone;
    } cases[] = {
        {{{"A", true}, {"B", true}, {"C", false}}, 2, {"C"}, {"A", "B"}},
        {{{"A", false}, {"B", true}, {"C", false}, {"D", true}}, 2, {"A", "C"}, {"B", "D"}},
        {{{"A", true}, {"B", true}}, 2, {}, {"A", "B"}},
        {{{"A", false}}, 0, {"A"}, {}},
        {{}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        destroyed.clear();
        for (auto& e : c.list) Object_Add(new Tagged(e.first, 0, e.second));
        EXPECT_EQ(Object_Delete(), c.count);
        EXPECT_EQ(Tags(), c.left);
        EXPECT_EQ(destroyed, c.gone);
        for (objects::base* o : obj) delete o;
        obj.clear();
    }
}

// Splitters split and turrets leave bullets from their destructors: what they append stays, and
// what they append dead goes in the same purge.
TEST_F(RegistryTest, PurgeKeepsWhatDestructorsAppend) {
    auto* splitter = new Tagged("S", 0, true);
    splitter->onDestroy = [] {
        Object_Add(new Tagged("child1"));
        auto* spent = new Tagged("spent", 0, true);
        spent->onDestroy = [] { Object_Add(new Tagged("grandchild")); };
        Object_Add(spent);
        Object_Add(new Tagged("child2"));
    };
    Object_Add(splitter);
    Object_Add(new Tagged("C"));
    Object_Add(new Tagged("D", 0, true));

    EXPECT_EQ(Object_Delete(), 3);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"S", "D", "spent"}));
    EXPECT_EQ(Tags(), (std::vector<std::string>{"C", "child1", "child2", "grandchild"}));
}

// A destructor that looks at the list finds every other object still there, in order, once, and
// none of those already gone; one it marks dead further on goes in the same purge.
TEST_F(RegistryTest, PurgeShowsDestructorsTheListAsItStands) {
    std::vector<std::vector<std::string>> seen;
    auto look = [&seen] {
        std::vector<std::string> now;
        for (objects::base* o : obj)
            if (o) now.push_back(static_cast<Tagged*>(o)->tag);
        seen.push_back(now);
    };
    for (const char* t : {"A", "b", "C", "d", "E", "f"}) Object_Add(new Tagged(t, 0, t[0] < 'a'));
    for (objects::base* o : obj) static_cast<Tagged*>(o)->onDestroy = look;
    objects::base* f = obj[5];
    static_cast<Tagged*>(obj[2])->onDestroy = [&] {
        look();
        f->dead = true;
    };

    EXPECT_EQ(Object_Delete(), 4);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"A", "C", "E", "f"}));
    const std::vector<std::vector<std::string>> want = {
        {"b", "C", "d", "E", "f"}, {"b", "d", "E", "f"}, {"b", "d", "f"}, {"b", "d"}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(Tags(), (std::vector<std::string>{"b", "d"}));
    for (objects::base* o : obj) static_cast<Tagged*>(o)->onDestroy = nullptr;
}

TEST_F(RegistryTest, EveryDeletionClearsThePlayerSlot) {
    const std::vector<std::pair<const char*, std::function<void(objects::base*)>>> forms = {
        {"purge",
         [](objects::base* o) {
             o->dead = true;
             Object_Delete();
         }},
        {"by object", [](objects::base* o) { Object_Delete(o); }},
        {"by index", [](objects::base*) { Object_Delete(static_cast<unsigned short>(1)); }},
    };
    for (const auto& form : forms) {
        for (objects::base* o : obj) delete o;
        obj.clear();
        Object_Add(new Tagged("enemy"));
        auto* player = new Tagged("player");
        Object_Add(player);
        players[0] = player;
        players[2] = player;
        players[1] = obj[0];
        form.second(player);
        EXPECT_EQ(players[0], nullptr) << form.first;
        EXPECT_EQ(players[2], nullptr) << form.first;
        EXPECT_EQ(players[1], obj[0]) << form.first;
        EXPECT_EQ(Tags(), std::vector<std::string>{"enemy"}) << form.first;
        players[1] = nullptr;
    }
}

TEST_F(RegistryTest, DeleteByObjectOrIndexKeepsTheOrder) {
    for (const char* t : {"a", "b", "c", "d"}) Object_Add(new Tagged(t));
    objects::base* c = obj[2];
    Object_Delete(c);
    EXPECT_EQ(Tags(), (std::vector<std::string>{"a", "b", "d"}));
    Object_Delete(static_cast<unsigned short>(0));
    EXPECT_EQ(Tags(), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c", "a"}));

    // An object that is not listed is left alone.
    Tagged stray("stray");
    Object_Delete(&stray);
    Object_Delete(static_cast<objects::base*>(nullptr));
    EXPECT_EQ(Tags(), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(destroyed.size(), 2u);
}

TEST_F(RegistryTest, DeleteByIndexPastTheEndIsReported) {
    Object_Add(new Tagged("a"));
    Object_Add(new Tagged("b"));
    for (unsigned short i : {2, 3, 65535}) {
        testkit::ReportCapture reports;
        Object_Delete(i);
        ASSERT_EQ(reports.lines.size(), 1u) << i;
        EXPECT_EQ(reports.lines[0].rfind("Error:../src/game/object:void Object_Delete(short unsigned int):", 0), 0u)
            << reports.lines[0];
    }
    EXPECT_EQ(Tags(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(destroyed.empty());
}

// Inside a pass (a walk over the list, the contact delivery), deleting only marks: the walk keeps
// its place and queued contacts keep naming a live object.
TEST_F(RegistryTest, DeletingInsideAPassOnlyMarksTheObject) {
    const std::vector<std::pair<const char*, std::function<void(objects::base*)>>> forms = {
        {"by object", [](objects::base* o) { Object_Delete(o); }},
        {"by index", [](objects::base*) { Object_Delete(static_cast<unsigned short>(1)); }},
    };
    for (const auto& form : forms) {
        destroyed.clear();
        for (const char* t : {"a", "b", "c"}) Object_Add(new Tagged(t));
        {
            Object_Pass pass;
            form.second(obj[1]);
            EXPECT_EQ(Tags(), (std::vector<std::string>{"a", "b", "c"})) << form.first;
            EXPECT_TRUE(obj[1]->dead) << form.first;
            EXPECT_TRUE(destroyed.empty()) << form.first;
            // Nor may the purge run while a walk is going on.
            EXPECT_EQ(Object_Delete(), 0) << form.first;
            { Object_Pass nested; }
            Object_Delete(obj[0]);
            EXPECT_TRUE(destroyed.empty()) << form.first << ": passes nest";
        }
        EXPECT_EQ(Object_Delete(), 2) << form.first;
        EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b"})) << form.first;
        EXPECT_EQ(Tags(), std::vector<std::string>{"c"}) << form.first;
        for (objects::base* o : obj) delete o;
        obj.clear();
    }
}

// A destructor that deletes another object during the purge: a later one goes in the same walk,
// an earlier one at the next purge, and no entry is skipped.
TEST_F(RegistryTest, ADeletionFromADestructorDuringThePurgeSkipsNothing) {
    for (const char* t : {"a", "b", "c", "d", "e"}) Object_Add(new Tagged(t));
    objects::base* a = obj[0];
    objects::base* d = obj[3];
    auto* c = static_cast<Tagged*>(obj[2]);
    c->dead = true;
    c->onDestroy = [a, d] {
        Object_Delete(d);
        Object_Delete(a);
    };
    obj[4]->dead = true;
    EXPECT_EQ(Object_Delete(), 3);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(Tags(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(a->dead);
    EXPECT_EQ(Object_Delete(), 1);
    EXPECT_EQ(Tags(), std::vector<std::string>{"b"});
}

// Outside a pass the deletion is immediate, as the mode's main and the menus expect.
TEST_F(RegistryTest, DeletingOutsideAPassIsImmediate) {
    Object_Add(new Tagged("a"));
    Object_Delete(obj[0]);
    EXPECT_TRUE(obj.empty());
    EXPECT_EQ(destroyed, std::vector<std::string>{"a"});
}

// ---- the draw order ----

TEST_F(RegistryTest, PlayerLastOthersTopToBottom) {
    auto* player = new Tagged("player", 10);
    player->name = "Player";
    Object_Add(player);
    Object_Add(new Tagged("low", 50));
    Object_Add(new Tagged("high", 20));
    std::sort(obj.begin(), obj.end(), Object_Compare);
    EXPECT_EQ(Tags(), (std::vector<std::string>{"high", "low", "player"}));
}

// std::sort with a comparator that is no strict weak ordering is undefined; a NaN must not break
// it. Checked on the relation itself and on a sort of a few hundred objects.
TEST_F(RegistryTest, DrawOrderIsAStrictWeakOrderingEvenWithNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Tagged*> sample;
    for (double v : {nan, -inf, -1.0, 0.0, -0.0, 1.0, 1.0, inf, nan}) sample.push_back(new Tagged("s", v));
    for (double v : {nan, 3.0}) {
        sample.push_back(new Tagged("p", v));
        sample.back()->name = "Player";
    }
    auto less = [](Tagged* a, Tagged* b) { return Object_Compare(a, b); };
    auto same = [&](Tagged* a, Tagged* b) { return !less(a, b) && !less(b, a); };
    for (Tagged* a : sample) {
        EXPECT_FALSE(less(a, a));
        for (Tagged* b : sample) {
            if (less(a, b)) {
                EXPECT_FALSE(less(b, a));
            }
            for (Tagged* c : sample) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c));
                }
                if (same(a, b) && same(b, c)) {
                    EXPECT_TRUE(same(a, c));
                }
            }
        }
    }
    for (Tagged* t : sample) delete t;

    game_srand(5);
    for (int i = 0; i < 400; ++i) {
        const int r = game_rand();
        double v = r % 7 == 0 ? nan : (r % 5 == 0 ? 100.0 : r % 1000);
        auto* t = new Tagged("o", v);
        if (r % 23 == 0) t->name = "Player";
        Object_Add(t);
    }
    std::sort(obj.begin(), obj.end(), Object_Compare);
    ASSERT_EQ(obj.size(), 400u);
    size_t i = 0;
    double last = -inf;
    for (; i < obj.size() && obj[i]->name != "Player" && !std::isnan(obj[i]->y); ++i) {
        EXPECT_GE(obj[i]->y, last);
        last = obj[i]->y;
    }
    for (; i < obj.size() && obj[i]->name != "Player"; ++i) EXPECT_TRUE(std::isnan(obj[i]->y)) << i;
    for (; i < obj.size(); ++i) EXPECT_EQ(obj[i]->name, "Player") << i;
}

// The frame's sort reads each name once; it must leave exactly the order the comparator gives.
TEST_F(RegistryTest, FrameSortGivesTheComparatorsOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A list left sorted by the last frame, then stirred by its objects' moves (a neighbour passed
    // here and there, the odd object gone far), is the frame's usual input: stirred is the share
    // of objects moved, in per mille.
    struct Case {
        int count, player_every, nan_every, distinct_y;
        bool odd_values;
        int stirred;
    } cases[] = {{0, 1, 1, 1, false, 0},           {1, 1, 1, 1, false, 0},           {40, 9, 0, 5, false, 0},
                 {600, 23, 7, 50, false, 0},       {2000, 50, 0, 100000, false, 0},  {700, 31, 11, 3, true, 0},
                 {1000, 100000, 0, 0, false, 30},  {1000, 100000, 0, 0, false, 300}, {1000, 100000, 0, 0, false, 1},
                 {800, 100000, 0, 400, false, 30}, {800, 200, 0, 0, false, 30},      {800, 100000, 13, 0, true, 30}};
    const double inf = std::numeric_limits<double>::infinity();
    const double odd[] = {-0.0, 0.0, inf, -inf, -1e300};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " stirred " + std::to_string(c.stirred));
        game_srand(static_cast<unsigned>(c.count));
        std::vector<objects::base*> list;
        for (int i = 0; i < c.count; ++i) {
            const int r = game_rand();
            // No distinct count: every y apart from every other.
            const double spread = c.distinct_y ? (r * 7) % c.distinct_y : r + i * 1e-6;
            double y = c.nan_every && r % c.nan_every == 0 ? nan : spread;
            // Both zeros and both infinities, which the order must see as a plain < does.
            if (c.odd_values && r % 5 == 1) y = odd[(r / 5) % 5];
            auto* t = new Tagged("o", y);
            if (r % c.player_every == 0) t->name = "Player";
            list.push_back(t);
        }
        if (c.stirred) {
            std::sort(list.begin(), list.end(), Object_Compare);
            for (int i = 0; i + 1 < c.count; ++i) {
                if (game_rand() % 1000 >= c.stirred) continue;
                const int far =
                    game_rand() % 10 == 0 ? game_rand() % c.count : std::min(i + 1 + game_rand() % 3, c.count - 1);
                std::swap(list[i], list[far]);
            }
        }
        std::vector<objects::base*> want = list;
        std::sort(want.begin(), want.end(), Object_Compare);
        Object_Sort(list);
        EXPECT_EQ(list, want);
        for (objects::base* o : list) delete o;
    }
}

// The chasers' target is remembered between asks; after any change to the list it must still be
// what a walk for the first object with the player's bit finds.
TEST_F(RegistryTest, TheFirstPlayerIsWhatAWalkFindsAfterEveryChange) {
    auto walk = [] {
        for (objects::base* o : obj)
            if (o && (o->categoryBits & category_player)) return o;
        return static_cast<objects::base*>(nullptr);
    };
    // named: a player's name as well as its bit, so the draw order puts it last.
    auto add = [](const char* tag, bool player, double y = 0, bool named = true) {
        auto* t = new Tagged(tag, y);
        if (player) {
            if (named) t->name = "Player";
            t->categoryBits = category_player;
        }
        Object_Add(t);
        return t;
    };
    auto tagged = [](const char* tag) -> objects::base* {
        for (objects::base* o : obj)
            if (o && static_cast<Tagged*>(o)->tag == tag) return o;
        return nullptr;
    };
    auto empty_in_place = [&](const char* tag) {
        objects::base* o = tagged(tag);
        *std::find(obj.begin(), obj.end(), o) = nullptr;
        delete o;
    };
    auto close_up = [] { obj.erase(std::remove(obj.begin(), obj.end(), nullptr), obj.end()); };
    // Room enough that the list's storage stays where it is: a change must show without it.
    obj.reserve(64);
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"an empty list", [] {}},
        {"enemies only", [&] { add("e1", false), add("e2", false), add("e3", false); }},
        {"an enemy closed out of the list, then a player added: the size kept",
         [&] { empty_in_place("e2"), close_up(), add("a", true, 500); }},
        {"an enemy deleted before the player, then a second player",
         [&] { Object_Delete(tagged("e1")), add("b", true, 100); }},
        {"sorted: the higher player first", [] { Object_Sort(obj); }},
        {"the first player's entry emptied in place", [&] { empty_in_place("b"); }},
        {"the empty entry closed up", close_up},
        {"a player no more", [&] { tagged("a")->categoryBits = category_enemy; }},
        {"a player again, then dead and purged", [&] { tagged("a")->categoryBits = category_player, add("c", true); }},
        {"purged", [&] { tagged("a")->dead = true, Object_Delete(); }},
        {"the last player deleted, an enemy added: the size kept",
         [&] { Object_Delete(tagged("c")), add("e4", false); }},
        // Players by their bit alone are sorted among the rest by height: one can pass another
        // while the first keeps its place.
        {"an enemy low down, then two unnamed players",
         [&] { add("low", false, 60), add("p1", true, 50, false), add("p2", true, 10, false); }},
        {"sorted: the second player passes the first, which keeps its place", [] { Object_Sort(obj); }},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Object_First_Player(), walk()) << step.what;
        // Asked twice in a row, the remembered answer.
        EXPECT_EQ(Object_First_Player(), walk()) << step.what;
    }
}

// ---- preloading ----

std::vector<std::pair<char, int>> preload_calls;
std::vector<bool> first_answers;
bool preload_first(int step) {
    preload_calls.push_back({'a', step});
    return step < static_cast<int>(first_answers.size()) ? first_answers[step] : true;
}
bool preload_third(int step) {
    preload_calls.push_back({'c', step});
    return true;
}

TEST_F(RegistryTest, PreloadRunsOneStepPerCall) {
    first_answers = {false, false, true};
    preload_calls.clear();
    Register("a_first", make_tagged, preload_first);
    Register("b_second", make_tagged); // no preload: passed in one call

    struct Expect {
        uint8_t state;
        size_t calls;
    } after[] = {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {2, 3}, {2, 3}};
    for (size_t n = 0; n < std::size(after); ++n) {
        Object_Preload();
        EXPECT_EQ(preload_state, after[n].state) << "call " << n + 1;
        EXPECT_EQ(preload_calls.size(), after[n].calls) << "call " << n + 1;
    }
    const std::vector<std::pair<char, int>> steps = {{'a', 0}, {'a', 1}, {'a', 2}};
    EXPECT_EQ(preload_calls, steps);

    // A restart visits every kind again from step 0.
    Object_Reset_Preload();
    EXPECT_EQ(preload_state, 0);
    Register("c_third", make_tagged, preload_third);
    preload_calls.clear();
    for (int n = 0; n < 5; ++n) Object_Preload();
    const std::vector<std::pair<char, int>> again = {{'a', 0}, {'a', 1}, {'a', 2}, {'c', 0}};
    EXPECT_EQ(preload_calls, again);
    EXPECT_EQ(preload_state, 2);
}

TEST_F(RegistryTest, PreloadOfNoKindsIsDoneAtOnce) {
    Object_Reset_Preload();
    Object_Preload();
    EXPECT_EQ(preload_state, 2);
    obj_plugins["blank"] = nullptr; // an empty entry is passed over
    Object_Reset_Preload();
    Object_Preload();
    EXPECT_EQ(preload_state, 2);
}

} // namespace
