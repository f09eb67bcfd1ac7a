// Core-only parts of the glow pass: the blur's taps, the support tests, and a view of the pass's
// state for the core's own tests. Plug-ins never include this.
#pragma once

#include <cstdint>

#include "game/export.h"

/// Taps of the separable blur, for offsets -4 to 4. They add up to 0.98, so a halo never quite
/// reaches the brightness of the line that casts it.
constexpr int GLOW_TAPS = 9;
inline constexpr float glow_weights[GLOW_TAPS] = {0.05f, 0.09f, 0.12f, 0.15f, 0.16f, 0.15f, 0.12f, 0.09f, 0.05f};
/// Distance between taps in texture coordinates, along either axis, whatever the window size:
/// the halo is wider in pixels on a larger window.
inline constexpr float glow_step = 1.0f / 768.0f;

/// Whether the space-separated list holds name as a whole word. A null list holds nothing; an
/// empty name, or one with a space in it, is never found.
VEXA_API bool Effects_ListHas(const char* list, const char* name);
/// The major number of a GL_VERSION text: the leading digits before the first '.', as an
/// unsigned 16-bit value (held at 65535). 0 for a null text or one without leading digits.
VEXA_API uint16_t Effects_MajorVersion(const char* version);
/// Whether the current context's extension string names the extension; false without a context.
VEXA_API bool isExtensionSupported(const char* name);

/// The pass's offscreen targets and shaders exist.
VEXA_API bool Effects_Ready();
/// A frame is being drawn offscreen (between Effects_Begin and Effects_End).
VEXA_API bool Effects_Active();
