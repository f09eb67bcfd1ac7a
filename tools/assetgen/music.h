// Music for the asset generator: note tables rendered to stereo PCM and encoded as Ogg Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth.h"

namespace assetgen {

/// How the notes of one part sound.
struct Instrument {
    Wave wave = Wave::Square;
    float amplitude = 0.2f;
    float duty = 0.5f;
    Envelope envelope;
    float pan = 0;           // -1 left to 1 right, equal power
    float cutoff = 0;        // Hz of a low-pass after the oscillator; 0 for none
    float vibrato_rate = 0;  // Hz
    float vibrato_depth = 0; // semitones
    float sweep = 0;         // semitones the pitch moves over each note (drums fall: negative)
    float sweep_time = 0;    // seconds the sweep takes; 0: the whole note
    float noise_rate = -1;   // noise: Hz of new values, 0 for white noise; below 0 follows the pitch
    float highpass = 0;      // Hz of a high-pass after the low-pass; 0 for none
};

/// One note: pitch as a MIDI number (69 is A at 440 Hz, fractions allowed), start and length in beats.
struct Note {
    float pitch;
    float start;
    float length;
    int instrument;
    float velocity = 1;
};

/// A stereo echo whose repeats alternate between the sides.
struct Echo {
    float beats = 0.75f; // delay
    float feedback = 0;  // 0 to below 1: how much of each repeat comes back
    float mix = 0;       // level of the repeats; 0 for no echo
};

struct Song {
    float tempo = 120; // beats a minute
    float seconds = 2; // the length of the piece; notes past it are cut
    std::vector<Instrument> instruments;
    std::vector<Note> notes;
    /// A loop: what rings past the end (note tails, echoes) comes back in at the start, so the
    /// last sample runs on into the first.
    bool loop = false;
    Echo echo;
    float peak = 0;         // when above 0, the whole piece is scaled so its largest sample is this
    int rate = sample_rate; // samples a second
};

float PitchToHz(float pitch);

/// The song as interleaved stereo samples at the song's rate, round(seconds * rate) frames.
std::vector<float> RenderSong(const Song& song);

/// Encodes interleaved samples as Ogg Vorbis at a VBR quality (-0.1 to 1) with the given
/// stream serial, so the same input gives the same bytes. False and a reason on failure.
bool EncodeOgg(const std::vector<float>& samples, int channels, float quality, uint32_t serial,
               const std::string& title, std::vector<uint8_t>& out, std::string& error, int rate = sample_rate);

} // namespace assetgen
