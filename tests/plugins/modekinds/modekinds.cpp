// The stand-in kinds. Sensors, so that nothing pushes them about: a position a mode gave stays.
#include "modekinds.h"

#include <map>

namespace modekinds {

namespace {

// A function-local static, so the block exists before the static Registration below constructs its
// first object, and every caller, including modekinds_control, shares the same block.
Control& ctl() {
    static Control c;
    return c;
}

struct Kind {
    const char* id;
    const char* name;
    double radius;
    int32_t score;
};

// Row order matters: Create<I> in Registration indexes this table, so moving a row changes which
// id builds which kind. Radius also reads the radius column from here.
const Kind kinds[] = {
    {"pinwheel", "Pinwheel", 18, 25}, {"diamond", "Diamond", 20, 50}, {"dodger", "Dodger", 20, 100},
    {"splitter", "Splitter", 18, 75}, {"proton", "Proton", 18, 100},  {"vortex", "Vortex", 24, 150},
    {"snake", "Snake", 8, 100},       {"turret", "Turret", 20, 500},  {"bomb", "Bomb", 20, 500},
    {"asteroid", "Asteroid", 31, 50},
};

class stand_in : public objects::base {
public:
    // spawnId comes from the global spawn_count after incrementing, so the first object made in a
    // process gets 1. The mask starts at 0x0f until ai arms it.
    stand_in(float px, float py, const Kind& k) {
        ++spawn_count;
        spawnId = spawn_count;
        name = k.name;
        score = k.score;
        color = 0xffffffff;
        categoryBits = category_enemy;
        maskBits = 0x0f;
        initPhysics(px, py, k.radius, 1.0, 1.0);
        setSensor(true);
        ctl().made.push_back(k.id);
    }
    // age counts calls to ai, so the mask changes on the eleventh frame, and refilter runs right
    // after the change.
    void ai() override {
        // Armed at age 10 as the real enemies are, so the filter passes of the modes meet the
        // mask they expect.
        if (age == 10) {
            maskBits = 0x1df;
            refilter();
        }
        ++age;
    }
    void onDraw() override {}
    void loadGraphics() override {}
};

template <int I>
objects::base* Create(float x, float y) {
    return new stand_in(x, y, kinds[I]);
}

objects::base* Create_Player(float x, float y) { return new objects::player(x, y); }

objects::base* Create_Button(float x, float y) { return new objects::button(x, y); }

plugin_def Kind_Record(const char* id, objects::base* (*create)(float, float)) {
    plugin_def def;
    def.kind = plugin_kind_object;
    def.name = id;
    def.title = id;
    def.createObject = create;
    return def;
}

// The records live inside this static object rather than on the stack, so the addresses handed to
// Plugin_Process stay valid after the constructor returns.
struct Registration {
    plugin_def defs[12];
    Registration() {
        defs[0] = Kind_Record("pinwheel", Create<0>);
        defs[1] = Kind_Record("diamond", Create<1>);
        defs[2] = Kind_Record("dodger", Create<2>);
        defs[3] = Kind_Record("splitter", Create<3>);
        defs[4] = Kind_Record("proton", Create<4>);
        defs[5] = Kind_Record("vortex", Create<5>);
        defs[6] = Kind_Record("snake", Create<6>);
        defs[7] = Kind_Record("turret", Create<7>);
        defs[8] = Kind_Record("bomb", Create<8>);
        defs[9] = Kind_Record("asteroid", Create<9>);
        defs[10] = Kind_Record("player", Create_Player);
        defs[11] = Kind_Record("button", Create_Button);
        for (plugin_def& def : defs) Plugin_Process(&def);
    }
};

// Constructed while the library loads, filing all twelve records before any test can spawn.
Registration registration;

} // namespace

// Player 17 and button 24 match their initPhysics radii below; an unknown id gives 0.
double Radius(const std::string& id) {
    if (id == "player") return 17;
    if (id == "button") return 24;
    for (const Kind& k : kinds)
        if (id == k.id) return k.radius;
    return 0;
}

} // namespace modekinds

namespace objects {

std::string player::nname = "Player";
Vorpane::Video::Base::Sprite* player::sprite = nullptr;
Vorpane::Video::Base::Sprite* player::shield = nullptr;
Vorpane::Video::Base::Sprite* player::cursor = nullptr;
Vorpane::Audio::Base::Sound* player::sounds[2] = {nullptr, nullptr};

player::player(float px, float py) {
    ++spawn_count;
    spawnId = spawn_count;
    name = nname;
    categoryBits = category_player;
    // Set from the control block at construction, so a test sets startShield before spawning.
    shieldTimer = modekinds::ctl().startShield;
    // A disc about its own origin: a body whose centre of mass lies off the origin gives the
    // position back only to float precision, and the modes truncate positions taken from it.
    initPhysics(px, py, 17, 1.0, 1.0);
    setSensor(true);
    modekinds::ctl().made.push_back("player");
}

player::~player() {}

void player::ai() {
    // Only counts when shieldCounts is on and the timer is already positive: a start of 170
    // reaches 180 on the tenth call and drops to 0.
    if (modekinds::ctl().shieldCounts && shieldTimer > 0 && ++shieldTimer >= 180) shieldTimer = 0;
    ++age;
}

void player::onDraw() {}

void player::onCollision(short category, base* other) {
    // Does nothing when no ruleset is set.
    if (ruleset) ruleset->onPlayerCollision(category, other);
}

void player::loadGraphics() {}
bool player::preload(int) { return true; }
void player::resetGraphics() {}

std::string button::nname = "Button";
Vorpane::Video::Base::Sprite* button::sprite = nullptr;

button::button(float px, float py) {
    ++spawn_count;
    spawnId = spawn_count;
    name = nname;
    categoryBits = category_button;
    initPhysics(px, py, 24, 1.0, 1.0);
    setSensor(true);
    maskBits = 0x1f;
    modekinds::ctl().made.push_back("button");
}

button::~button() {}
void button::ai() {}
void button::onDraw() {}

void button::onCollision(short category, base* other) {
    // Passes a touch on only when other is given, a ruleset is set, and the category shares no bit
    // with 0x0f.
    if (!(category & 0x0f) && other && ruleset) ruleset->onButton(category, other, this);
}

void button::loadGraphics() {}
bool button::preload(int) { return true; }
void button::resetGraphics() {}

} // namespace objects

// Exported with C linkage, so a test can look it up by this plain name in the loaded library.
modekinds::Control* modekinds_control() { return &modekinds::ctl(); }
