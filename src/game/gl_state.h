// When the core's own drawing may call GL, and the texture targets it turns off for untextured
// lines. Core-only: the plug-ins draw through the video core.
#pragma once

/// The engine's GL context current on this thread: a number never given to another context in
/// this process, or 0 when there is none (a recording or null video core), and then no GL may be
/// called.
unsigned GL_Context();
/// Turns off GL_TEXTURE_2D and, where the current context knows it, the rectangle target, so that
/// a texture a sprite or the glow left enabled neither tints nor replaces untextured lines.
/// Needs GL_Context().
void GL_Untextured();
