// The playground mode.
#include "rulesets/physics.h"

#include <cmath>

#include "rulesets/common.h"

namespace rulesets_physics {

namespace {

const char* const help_text =
    "Controls:\nQ: Spawn pinwheel\nW: Spawn diamond\nSpace: Clear\nA: Draw Force Gradient\nS: Show force "
    "outlines\nClick and drag to add jets\nRight click to add circular jets\nShift+Right Click to add sinks\n\nPress "
    "enter to dismiss";

// The direction from +x towards +y (down on the screen), degrees in [0, 360); the zero vector
// points at 180, as the playground always had it.
double Direction(float dx, float dy) { return Object_Heading_Float(dx, dy, 180); }

// Where the current mouse gesture began, where the last jet ended, and the gesture: 0 none, 1 jet,
// 2 circular jet, 3 sink. Kept for the process, as the gesture state of the one mouse.
int16_t x1_, y1_, x2_, y2_;
int adding = 0;

bool Pressed(const char* control) { return game.inputCore && game.inputCore->GetButtonPress(control); }

bool Held(const char* control) { return game.inputCore && game.inputCore->GetButton(control); }

float Axis(const char* control) { return game.inputCore ? static_cast<float>(game.inputCore->GetAxis(control)) : 0.0f; }

// A pointer coordinate in window pixels in drawing-space units: divided by the window scale the
// scaled layer draws with, so the cursor and the jets land under the pointer on any window shape.
double Pointer_Units(const char* axis) {
    const double s = modes::Window_Scale();
    return std::trunc(Axis(axis) / (s > 0 && std::isfinite(s) ? s : 1.0));
}

// A video call only when there is a video core.
Vorpane::Video::Base::Core* Video() { return game.videoCore; }

// The cursor is shared with the player kind's; a table that lost it (a video restart, a cleared
// table) gets it back rather than handing a null to the drawing.
Vorpane::Video::Base::Sprite* Cursor() {
    auto it = sprites.find("cursor");
    if (it != sprites.end() && it->second) return it->second;
    if (!Video()) return nullptr;
    Vorpane::Video::Base::Sprite* s = Video()->LoadSprite(Game_GFXDir("cursor.png", true));
    if (s)
        s->SetOffset(static_cast<int>(std::trunc(-s->GetWidth() * 0.5)),
                     static_cast<int>(std::trunc(-s->GetHeight() * 0.5)));
    sprites["cursor"] = s;
    return s;
}

void Circle_Preview(int r) {
    if (Video())
        Video()->DrawCircle(static_cast<short>(x1_ - camera_rxmin), static_cast<short>(y1_ - camera_rymin),
                            static_cast<unsigned short>(r), 0xffffff80, 4);
}

// One gesture of the mouse: a press starts it at the pointer, holding shows it, and letting go,
// while it is still the gesture under way, makes it.
template <typename Show, typename Make>
void Gesture(int kind, bool press, bool held, int16_t mx, int16_t my, Show show, Make make) {
    if (press) {
        adding = kind;
        x1_ = mx;
        y1_ = my;
    } else if (held) {
        show();
    } else if (adding == kind) {
        adding = 0;
        make();
    }
}

} // namespace

rulesets::base* physics::create() { return new physics(); }

void physics::onDeath() {}

void physics::init() {
    grid_w = 1280;
    grid_h = 960;
    grid_color = 0x5500aac0;
    Grid_Init();
    camera_x = 640;
    camera_y = 480;
    showHelp = true;
    drawGradient = false;
    showOutlines = false;
    cursorSpin = 0;
    forceField.assign(grid_w / 20, std::vector<std::pair<float, float>>(grid_h / 20, {0.0f, 0.0f}));
    Cursor();
    modes::Play_Music("killingtime.ogg");
    // No ship, so no spare ships: the HUD shows no life count for a player who is not there.
    lives = 0;
    bombs = 0;
}

std::pair<double, double> physics::jetForce(const force& j, double px, double py, bool bypass) {
    const float dx = static_cast<float>(px - j.x1), dy = static_cast<float>(py - j.y1);
    const float dist = std::sqrt(dx * dx + dy * dy);
    if (!(dist > 0)) return {0.0, 0.0};
    double f = 1;
    if (!bypass) {
        const double theta = Direction(dx, dy) * rad_per_deg;
        const double q = (j.angle - theta) / (pi / 18);
        f = std::max(0.0, 1 - q * q);
    }
    const double m = j.strength * f / dist;
    return {m * std::cos(j.angle), m * std::sin(j.angle)};
}

std::pair<double, double> physics::sinkForce(const sink& s, double px, double py) {
    const float dx = static_cast<float>(px - s.x), dy = static_cast<float>(py - s.y);
    const float dist = std::sqrt(dx * dx + dy * dy);
    if (!(dist > 0)) return {0.0, 0.0};
    const double theta = Direction(dx, dy) * rad_per_deg;
    const double m = s.strength / dist;
    return {m * std::cos(theta), m * std::sin(theta)};
}

void physics::main() {
    modes::Hold_In_Arena();
    readKeys();
    const int16_t mx = to_short(Pointer_Units("mouse.x") + camera_rxmin);
    const int16_t my = to_short(Pointer_Units("mouse.y") + camera_rymin);
    readGestures(mx, my);
    applyForces();
    drawOverlays();
    // After the drawing: the frame of the key still shows the help.
    if (Pressed("keyboard.return")) showHelp = false;
}

void physics::readKeys() {
    if (Pressed("keyboard.q")) {
        if (objects::base* p = rand_spawn("pinwheel")) {
            // Armed at once: the kind's own arming at age 10 would also launch it.
            p->age = 11;
            p->maskBits = 0x1df;
            p->refilter();
        }
    }
    if (Pressed("keyboard.w")) rand_spawn("diamond");
    if (Pressed("keyboard.space")) {
        jets.clear();
        sinks.clear();
        for (objects::base* o : obj)
            if (o) o->dead = true;
    }
    if (Pressed("keyboard.a")) drawGradient = !drawGradient;
    if (Pressed("keyboard.s")) showOutlines = !showOutlines;
}

void physics::readGestures(int16_t mx, int16_t my) {
    // The drag from the gesture's start to the pointer, px.
    const auto drag = [&] { return std::sqrt(double(x1_ - mx) * (x1_ - mx) + double(y1_ - my) * (y1_ - my)); };
    // The jet's line shows while the left button is held, whatever gesture is under way.
    Gesture(
        1, Pressed("mouse.b1"), Held("mouse.b1"), mx, my,
        [&] {
            if (Video())
                Video()->DrawLine(static_cast<short>(x1_ - camera_rxmin), static_cast<short>(y1_ - camera_rymin),
                                  static_cast<short>(mx - camera_rxmin), static_cast<short>(my - camera_rymin),
                                  0xffffff80, 4);
        },
        [&] {
            x2_ = mx;
            y2_ = my;
            force j{x1_, y1_, x2_, y2_, 0, 0};
            j.angle =
                static_cast<float>(Direction(static_cast<float>(mx - x1_), static_cast<float>(my - y1_)) * rad_per_deg);
            j.strength =
                static_cast<float>(std::sqrt(double(x1_ - x2_) * (x1_ - x2_) + double(y1_ - y2_) * (y1_ - y2_)));
            if (j.strength > 20) jets.push_back(j);
        });
    // A right press starts a circular jet; with a shift key held the same press makes it a sink.
    const auto circle = [&](int kind, bool press, float sign) {
        Gesture(
            kind, press, Held("mouse.b3") && adding == kind, mx, my,
            [&] { Circle_Preview(static_cast<int>(std::trunc(drag()))); },
            [&] {
                const double r = drag();
                if (r > 20) sinks.push_back({x1_, y1_, static_cast<float>(sign * r)});
            });
    };
    circle(2, Pressed("mouse.b3"), 1);
    circle(3, Pressed("mouse.b3") && (Held("keyboard.left shift") || Held("keyboard.right shift")), -1);
}

void physics::applyForces() {
    const bool lattice = drawGradient && grid_w > 19;
    if (lattice)
        for (auto& column : forceField)
            for (auto& e : column) e = {0.0f, 0.0f};
    for (objects::base* o : obj)
        if (o) o->fx = o->fy = 0;

    auto lattice_add = [&](auto&& at) {
        for (size_t i = 0; i < forceField.size(); ++i)
            for (size_t j = 0; j < forceField[i].size(); ++j) {
                std::pair<double, double> f = at(20.0 * (i + 1), 20.0 * (j + 1));
                forceField[i][j].first += static_cast<float>(f.first);
                forceField[i][j].second += static_cast<float>(f.second);
            }
    };

    const bool bypass = Held("mouse.b2");
    for (const force& j : jets) {
        splash* q = Splash_Create(j.x1, j.y1, 0xff00ff80);
        const double L = game_rand() / 32767.0 * 8 + 6;
        const double d = j.angle + game_rand() / 32767.0 * 0.2 - 0.1;
        if (q) {
            q->tailX = L * std::cos(d);
            q->tailY = L * std::sin(d);
            q->vx = j.strength / 100 * std::cos(d);
            q->vy = j.strength / 100 * std::sin(d);
            q->life = 120;
        }
        if (lattice) lattice_add([&](double px, double py) { return jetForce(j, px, py, bypass); });
        for (objects::base* o : obj) {
            if (!o) continue;
            std::pair<double, double> f = jetForce(j, o->x, o->y, false);
            o->fx += f.first;
            o->fy += f.second;
        }
    }

    for (const sink& s : sinks) {
        const double t = game_rand() / 32767.0 * 2 * pi;
        const double a = std::fabs(s.strength);
        splash* q = s.strength >= 0 ? Splash_Create(s.x, s.y, 0x00ffff80)
                                    : Splash_Create(s.x + a * std::cos(t + pi), s.y + a * std::sin(t + pi), 0xffff0080);
        const double L = game_rand() / 32767.0 * 8 + 6;
        if (q) {
            q->tailX = L * std::cos(t);
            q->tailY = L * std::sin(t);
            q->vx = a / 100 * std::cos(t);
            q->vy = a / 100 * std::sin(t);
            q->life = 120;
        }
        for (objects::base* o : obj) {
            if (!o) continue;
            std::pair<double, double> f = sinkForce(s, o->x, o->y);
            o->fx += f.first;
            o->fy += f.second;
        }
        if (lattice) lattice_add([&](double px, double py) { return sinkForce(s, px, py); });
    }
}

void physics::drawOverlays() {
    if (showOutlines && Video()) {
        for (const force& j : jets)
            Video()->DrawLine(static_cast<short>(j.x1 - camera_rxmin), static_cast<short>(j.y1 - camera_rymin),
                              static_cast<short>(j.x2 - camera_rxmin), static_cast<short>(j.y2 - camera_rymin),
                              0xff00ff40, 4);
        for (const sink& s : sinks)
            Video()->DrawCircle(static_cast<short>(s.x - camera_rxmin), static_cast<short>(s.y - camera_rymin),
                                static_cast<unsigned short>(std::trunc(std::fabs(s.strength))),
                                s.strength >= 0 ? 0x00ffff40 : 0xffff0040, 4);
    }

    if (drawGradient && Video()) {
        std::vector<short> xs, ys;
        auto segment = [&](double ax, double ay, double bx, double by) {
            xs.push_back(to_short(ax - camera_rxmin));
            ys.push_back(to_short(ay - camera_rymin));
            xs.push_back(to_short(bx - camera_rxmin));
            ys.push_back(to_short(by - camera_rymin));
        };
        for (objects::base* o : obj)
            if (o)
                segment(std::trunc(o->x), std::trunc(o->y), std::trunc(o->fx * 100 + o->x),
                        std::trunc(o->fy * 100 + o->y));
        for (size_t i = 0; i < forceField.size(); ++i)
            for (size_t j = 0; j < forceField[i].size(); ++j) {
                const double px = 20.0 * (i + 1), py = 20.0 * (j + 1);
                segment(px, py, std::trunc(forceField[i][j].first * 10 + px),
                        std::trunc(forceField[i][j].second * 10 + py));
            }
        Video()->DrawLines(xs, ys, 0xffffff40, 4);
    }

    cursorSpin = static_cast<uint8_t>((cursorSpin + 1) % 90);
    if (Vorpane::Video::Base::Sprite* cursor = Cursor())
        cursor->Draw(static_cast<int>(Pointer_Units("mouse.x")), static_cast<int>(Pointer_Units("mouse.y")), cursorSpin,
                     0.5f);

    if (showHelp) {
        const double s = modes::Window_Scale();
        const short size = to_short(std::trunc(24 * s));
        // A glyph inside the arena's left wall as the view shows it: at the window's own edge the
        // wall's line would run through the text.
        const short left = to_short(grid_s - camera_rxmin + size);
        ui_linetext(help_text, left, to_short(std::trunc(510 - 96 * s)), size, size, 2, ui_green);
    }
}

} // namespace rulesets_physics
