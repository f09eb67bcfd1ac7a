// The asset generator's synthesiser: oscillators, envelopes, pitch sweeps and mixing, all
// deterministic (noise comes from a seeded generator), and the 16-bit PCM WAV writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

constexpr int sample_rate = 44100;

/// A small seeded generator (xorshift), the same sequence on every run and machine.
class Rng {
public:
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next();
    float Signed(); // -1 to 1
private:
    uint32_t state;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

/// Attack, decay and release in seconds, sustain as a level 0 to 1. Attack and release never
/// go below a few milliseconds, so no note starts or stops with a click.
struct Envelope {
    float attack = 0.005f, decay = 0.0f, sustain = 1.0f, release = 0.02f;
    /// The gain at time t (seconds) of a sound `length` seconds long whose release ends at `length`.
    float Gain(float t, float length) const;
};

constexpr float min_ramp = 0.003f;

/// One synthesised sound.
struct Tone {
    Wave wave = Wave::Sine;
    float freq = 440;        // Hz at the start; for noise, the rate of new values (0: white noise)
    float freq_end = 0;      // Hz at the end, reached by an exponential sweep; 0 keeps freq
    float sweep_time = 0;    // seconds the sweep takes, then freq_end holds; 0: the whole tone
    float duration = 0.2f;   // seconds, the release included
    float amplitude = 0.5f;  // peak, 0 to 1
    float duty = 0.5f;       // square: the fraction of each period spent high
    float vibrato_rate = 0;  // Hz
    float vibrato_depth = 0; // semitones
    Envelope envelope;
    uint32_t seed = 1; // noise
};

/// The tone as mono samples, round(duration * rate) of them.
std::vector<float> RenderTone(const Tone& tone, int rate = sample_rate);

/// A one-pole low-pass filter in place; cutoff in Hz.
void LowPass(std::vector<float>& samples, float cutoff, int rate = sample_rate);

/// Scales in place so that the largest sample is `peak`; silence stays silence.
void ToPeak(std::vector<float>& samples, float peak);

/// A high-pass in place: the samples less their one-pole low-pass at `cutoff` Hz.
void HighPass(std::vector<float>& samples, float cutoff, int rate = sample_rate);

/// Adds src, times gain, into dst from `offset` samples on; dst grows to fit.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, std::size_t offset, float gain = 1.0f);

/// A RIFF WAV file of 16-bit PCM; samples interleaved by channel, clipped to -1..1.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate = sample_rate);

} // namespace assetgen
