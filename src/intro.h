// The start-up logo's geometry, apart from its frames so that tests can check it.
#pragma once

#include <cstdint>
#include <vector>

constexpr int intro_frames = 151;
constexpr int intro_glyphs = 10;

/// A wordmark segment as offsets from the wordmark's anchor, in design units at scale 1.
struct IntroSegment {
    int x1, y1, x2, y2;
};

/// Half the emblem's height in frame t: twice its size at first, 340 from frame 30 on.
int16_t Intro_Radius(int t);
/// The emblem's alpha in frame t: fading in over 30 frames, then 192.
uint8_t Intro_Alpha(int t);
/// The segments of wordmark glyph i (0 leftmost); empty outside 0 to 9.
std::vector<IntroSegment> Intro_Glyph(int i);
