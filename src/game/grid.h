// The arena grid: the node matrix, the border and inner walls (as Box2D edges on gbody), the
// free-cell test and the push that objects give the grid. Coordinates are arena pixels.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "game/export.h"

/// A three-dimensional array with checked access; elements start uninitialised.
template <typename T>
class Matrix {
public:
    Matrix(uint32_t x, uint32_t y, uint32_t z) : sizeX(x), sizeY(y), sizeZ(z), data(nullptr) {
        if (x == 0 || y == 0 || z == 0) throw std::length_error("Matrix constructor has 0 size");
        data = new T[static_cast<size_t>(x) * y * z];
    }
    ~Matrix() { delete[] data; }
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    T& operator()(unsigned i, unsigned j, unsigned k) {
        if (i >= sizeX || j >= sizeY || k >= sizeZ) throw std::out_of_range("Matrix subscript out of bounds");
        return data[(static_cast<size_t>(i) * sizeY + j) * sizeZ + k];
    }

    uint32_t sizeX, sizeY, sizeZ;
    T* data;
};

// The twelve values of a node.
enum GridValue : unsigned {
    off_x = 0,
    off_y = 1,
    off_z = 2,
    pos_x = 3,
    pos_y = 4,
    phase = 5,
    amp_x = 6,
    amp_y = 7,
    amp_z = 8,
    grid_spare = 9,
    flags = 10,
    grid_spare2 = 11,
};

constexpr short GRID_FIXED = 0x01;  ///< never moves: the two outer rings and every wall node
constexpr short GRID_VOID = 0x10;   ///< no grid: the outer ring and the inside of a box
constexpr short GRID_MOVING = 0x80; ///< set while a node rings

extern VEXA_API Matrix<short>* grid; // the node matrix, grid_x by grid_y by 12; owned here

/// Builds or rebuilds the nodes, and the arena border on a new gbody when a world exists.
VEXA_API void Grid_Init();
/// Inner walls on node positions; only during a game, after Grid_Init with a world.
VEXA_API void Grid_Create_VWall(short x, short y1, short y2);
VEXA_API void Grid_Create_HWall(short y, short x1, short x2);
/// A closed box of four walls with its inside removed from the grid.
VEXA_API void Grid_Create_Box(short x1, short x2, short y1, short y2);
/// Whether none of the four corners of the point's cell is fixed or void.
VEXA_API bool Grid_Accessible(short x, short y);
/// Pushes the four corners of the point's cell; nothing while "grid_mode" is 0.
VEXA_API void Grid_Move(short x, short y, short dx, short dy, short dz, bool flag);
VEXA_API void Grid_Move(short x, short y, short dx, short dy, short dz);

/// This frame's grid: the animated one while "grid_mode" reads exactly 1, else the simple one.
VEXA_API void Grid_Draw();
/// One animation step, then the animated drawing (OpenGL, window pixels), whatever the setting.
VEXA_API void Grid_Draw_Complex();
/// The positions last computed as straight lines through the video core, in design units.
VEXA_API void Grid_Draw_Simple();
