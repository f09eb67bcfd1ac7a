// The camera: follows the player, stops short of the arena edges, and publishes the view
// rectangle that every arena drawing is offset by.
#include "game/camera.h"

#include <algorithm>
#include <cmath>

#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"

namespace {

// The view is always 1020 units high; its width follows the window's shape. Read afresh each
// time, so a window change in the preferences takes effect with the next frame.
double ViewWidth() { return ui_view_width(); }

} // namespace

void Camera_Loop() {
    if (!in_game || camera_fixed) {
        camera_x = grid_w / 2;
        camera_y = grid_h / 2;
    } else {
        // Between a death and the respawn there is no player: the view stays where it was.
        for (objects::base* o : obj) {
            if (o && (o->categoryBits & category_player)) {
                camera_x = to_short(std::round(o->x));
                camera_y = to_short(std::round(o->y));
                break;
            }
        }
    }

    // A fixed camera shows the arena centre as it is, however the arena compares with the view.
    if (!camera_fixed) {
        // Three eighths of the view from each edge: at an edge of a large arena one eighth of the
        // view shows what lies beyond it. A direction in which the arena fits is left free.
        double margin_x = ViewWidth() * 6 * 0.0625;
        if (grid_w > ViewWidth())
            camera_x = to_short(std::min(std::max(double(camera_x), margin_x), grid_w - margin_x));
        if (grid_h > 1020) camera_y = to_short(std::min(std::max(double(camera_y), 382.5), grid_h - 382.5));
    }

    camera_rxmin = to_short(camera_x - ViewWidth() * 0.5);
    camera_rxmax = to_short(ViewWidth() * 0.5 + camera_x);
    camera_rymin = to_short(camera_y - 510.0);
    camera_rymax = to_short(camera_y + 510.0);
}

bool Camera_Visible(short x, short y, short r) {
    // In int, so that a circle near the 16-bit limits does not wrap into view.
    int xi = x, yi = y, ri = r;
    return camera_rxmin < xi + ri && xi - ri < camera_rxmax && camera_rymin < yi + ri && yi - ri < camera_rymax;
}

bool Camera_Visible(short x1, short y1, short x2, short y2) {
    bool in_x = (camera_rxmin < x1 && x1 < camera_rxmax) || (camera_rxmin < x2 && x2 < camera_rxmax);
    bool in_y = (camera_rymin < y1 && y1 < camera_rymax) || (camera_rymin < y2 && y2 < camera_rymax);
    return in_x && in_y;
}
