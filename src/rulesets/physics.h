// The playground: no player; keys spawn enemies, the mouse lays jets, circular jets and sinks that
// push the objects about, with optional overlays of the forces.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/vexa.h"

namespace rulesets_physics {

class physics : public rulesets::base {
public:
    /// A jet: a stream from (x1, y1) towards (x2, y2) that pushes inside a narrow cone.
    struct force {
        int16_t x1, y1, x2, y2;
        float angle;    ///< radians in [0, 2π), from start to end
        float strength; ///< the drag length, px
    };
    /// A circular jet (positive strength) or a sink (negative): the radius, px.
    struct sink {
        int16_t x, y;
        float strength;
    };

    static rulesets::base* create();

    void init() override;
    void main() override;
    /// Nothing: without a player there is no death.
    void onDeath() override;

    /// The force a jet gives at (px, py) px; none at its start. With bypass the cone is ignored.
    static std::pair<double, double> jetForce(const force& j, double px, double py, bool bypass);
    /// The force a circular jet or sink gives at (px, py); none at its centre.
    static std::pair<double, double> sinkForce(const sink& s, double px, double py);

    uint8_t cursorSpin = 0;    ///< cursor rotation, degrees, 0 to 89
    bool showHelp = true;      ///< the controls text is shown (until Enter)
    bool drawGradient = false; ///< the force lattice and the objects' forces are drawn (key A)
    bool showOutlines = false; ///< the jets and sinks are outlined (key S)
    std::vector<force> jets;
    std::vector<sink> sinks;
    /// Column i, row j samples the point (20·(i + 1), 20·(j + 1)).
    std::vector<std::vector<std::pair<float, float>>> forceField;

private:
    /// The keys of the frame: spawns, clearing, the overlays' switches.
    void readKeys();
    /// The mouse's gestures at the pointer (mx, my), arena px: they lay jets, circular jets and sinks.
    void readGestures(int16_t mx, int16_t my);
    /// Each jet's and sink's particles and push on the objects, and on the lattice when it is drawn.
    void applyForces();
    /// The outlines, the force lattice, the cursor and the help text.
    void drawOverlays();
};

} // namespace rulesets_physics
