// Small rules on field objects that the kinds and the modes share: the mark of a pass over the
// list, identity of a kept pointer, the heading of a vector and the arena clamp.
#include <algorithm>
#include <cmath>

#include "game/object.h"
#include "game/state.h"
#include "game/util.h"

namespace {

// The quadrant fix-up shared by both precisions: h came from atan alone, which only knows the
// half-plane.
double Finish_Heading(double h, double dx, double dy) {
    if ((dx <= 0 && dy <= 0) || (dx > 0 && dy < 0)) h += 180;
    // Only a quotient that rounds atan to a right angle leaves the range, by a hair: at 0 from
    // below, at 360 from above; both mean 0.
    if (h >= 360) h -= 360;
    if (h < 0) h = 0;
    return h;
}

} // namespace

Object_Pass::Object_Pass() { ++object_pass_depth; }

Object_Pass::~Object_Pass() { --object_pass_depth; }

bool Object_Alive(const objects::base* o, int32_t spawnId) {
    if (!o) return false;
    if (std::find(obj.begin(), obj.end(), o) == obj.end()) return false;
    return o->spawnId == spawnId && !o->dead;
}

double Object_Heading(double dx, double dy, double fallback) {
    if (std::isnan(dx) || std::isnan(dy)) return fallback;
    double h;
    if (dy != 0) {
        h = 90 - std::atan(dx / dy) * deg_per_rad;
    } else if (dx != 0) {
        h = std::atan(dy / dx) * deg_per_rad;
    } else {
        return fallback;
    }
    return Finish_Heading(h, dx, dy);
}

double Object_Heading_Float(float dx, float dy, double fallback) {
    if (std::isnan(dx) || std::isnan(dy)) return fallback;
    double h;
    if (dy != 0) {
        float q = dx / dy;
        h = 90 - std::atan(q) * deg_per_rad;
    } else if (dx != 0) {
        float q = dy / dx;
        h = std::atan(q) * deg_per_rad;
    } else {
        return fallback;
    }
    return Finish_Heading(h, dx, dy);
}

void Object_Clamp(objects::base* o) {
    if (!o) return;
    const double r = o->radius;
    if (o->x < r + grid_s) o->x = r + grid_s;
    if (o->y < r + grid_s) o->y = r + grid_s;
    if (o->x > grid_w - r) o->x = grid_w - r;
    if (o->y > grid_h - r) o->y = grid_h - r;
}
