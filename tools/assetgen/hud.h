// The HUD's icon atlas for the asset generator.
#pragma once

#include "output.h"
#include "png.h"

namespace assetgen {

/// The atlas side: cells are hud_cell pixels square, the life icon on top, the bomb below.
constexpr int hud_cell = 48;

/// The atlas picture: hud_cell wide, two cells high; the life cell's last row stays clear, as the
/// game shows that cell one row short.
Image HudAtlas();
/// Writes gfx/icons.png (one file for every quality: the HUD is not in the quality folders).
bool PutHudAtlas(Writer& out);

} // namespace assetgen
