// The UI palette and the vector-font text routines. Colours are 0xRRGGBBAA, all at alpha 192.
#pragma once

#include <string>

#include "game/export.h"
#include "vorpane/video.h"

constexpr Vorpane::Video::Base::Color ui_white = 0xFFFFFFC0;
constexpr Vorpane::Video::Base::Color ui_green = 0xAAFF00C0;
constexpr Vorpane::Video::Base::Color ui_yellow = 0xFFFF00C0;
constexpr Vorpane::Video::Base::Color ui_orange = 0xFFAA00C0;
constexpr Vorpane::Video::Base::Color ui_redorange = 0xFF5500C0;
constexpr Vorpane::Video::Base::Color ui_redpink = 0xFF0055C0;
constexpr Vorpane::Video::Base::Color ui_pink = 0xFF55AAC0;
constexpr Vorpane::Video::Base::Color ui_blue = 0x0055FFC0;
constexpr Vorpane::Video::Base::Color ui_lightblue = 0x55AAFFC0;
constexpr Vorpane::Video::Base::Color ui_cyan = 0x00AAFFC0;
constexpr Vorpane::Video::Base::Color ui_bluegreen = 0x00FF55C0;
