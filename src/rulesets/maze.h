// The maze: a square maze grown by a randomized Prim walk and laid into the arena as inner walls;
// the player goes from one corner to the button in another, against the clock, level after level.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <vector>

#include "game/vexa.h"

namespace rulesets_maze {

/// A cell: column and row, (0, 0) top left.
struct point {
    uint16_t x, y;
};

/// The wall between two neighbouring cells, a the one of smaller coordinates.
struct wall {
    point a, b;
};

bool operator<(const wall& l, const wall& r);
std::ostream& operator<<(std::ostream& out, const point& p);
std::ostream& operator<<(std::ostream& out, const wall& w);

class maze : public rulesets::base {
public:
    static rulesets::base* create();

    void init() override;
    void main() override;
    void onButton(short category, objects::base* other, objects::button* button) override;
    /// Replaces `walls` with a new perfect maze of columns × rows cells.
    void generate_maze_prim();
    /// Corners, the player, the button, the maze and its walls, the pinwheels, the clock.
    void setupLevel();
    /// Seconds of play since the level began: its frames, sixty to the second.
    double levelTime() const;

    uint16_t cellSize = 0;                 ///< side of a cell, px
    uint16_t columns = 0;                  ///< maze width in cells
    uint16_t rows = 0;                     ///< maze height in cells
    std::set<wall> walls;                  ///< the walls that stand
    objects::button* button = nullptr;     ///< the current level's button; see buttonId
    int32_t buttonId = 0;                  ///< its spawnId, to tell it from a later object at its address
    std::vector<objects::base*> pinwheels; ///< this level's pinwheels; see pinwheelIds
    std::vector<int32_t> pinwheelIds;      ///< their spawnIds, in the same order
    uint32_t levelFrames = 0;              ///< frames played since the level began; a pause plays none
};

} // namespace rulesets_maze
