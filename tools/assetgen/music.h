// Music for the asset generator: note tables rendered to stereo PCM and encoded as Ogg Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth.h"

namespace assetgen {

/// How the notes of one part sound.
struct Instrument {
  Wave wave = Wave::kSquare;
  float amplitude = 0.2f;
  float duty = 0.5f;
  Envelope envelope;
  float pan = 0;            // -1 left to 1 right, equal power
  float cutoff = 0;         // Hz of a low-pass after the oscillator; 0 for none
  float vibrato_rate = 0;   // Hz
  float vibrato_depth = 0;  // semitones
};

/// One note: pitch as a MIDI number (69 is A at 440 Hz, fractions allowed), start and length in beats.
struct Note {
  float pitch;
  float start;
  float length;
  int instrument;
  float velocity = 1;
};

struct Song {
  float tempo = 120;    // beats a minute
  float seconds = 2;    // the length of the piece; notes past it are cut
  std::vector<Instrument> instruments;
  std::vector<Note> notes;
};

float PitchToHz(float pitch);

/// The song as interleaved stereo samples at kSampleRate, round(seconds * kSampleRate) frames.
std::vector<float> RenderSong(const Song& song);

/// Encodes interleaved samples as Ogg Vorbis at a VBR quality (-0.1 to 1) with the given
/// stream serial, so the same input gives the same bytes. False and a reason on failure.
bool EncodeOgg(const std::vector<float>& samples, int channels, float quality, uint32_t serial,
               const std::string& title, std::vector<uint8_t>& out, std::string& error);

}  // namespace assetgen
