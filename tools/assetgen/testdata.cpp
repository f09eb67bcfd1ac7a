// The engine's tests load these files by name and check their contents: keep both fixed.
#include <string>

#include "assets.h"

namespace assetgen {

namespace {

// Eight red rows over green ones: which way up a picture arrives, and whether red and green
// are swapped, both show at a glance.
Image Marker() {
    Image img(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (y < 8)
                img.Set(x, y, 255, 0, 0, 255);
            else
                img.Set(x, y, 0, 255, 0, 255);
        }
    return img;
}

// Points up, as every image with a heading does; the shaft runs down the middle column.
Sprite Arrow() {
    const Rgba green{0.35f, 1.0f, 0.55f, 1.0f};
    Sprite s;
    s.name = "arrow.png";
    s.width = s.height = 64;
    s.shapes = {
        Line({{0.5f, 0.18f}, {0.5f, 0.82f}}, 3.0f, green),
        Line({{0.28f, 0.42f}, {0.5f, 0.18f}, {0.72f, 0.42f}}, 3.0f, green),
    };
    return s;
}

std::vector<float> Beep(float seconds, float freq, float amplitude) {
    Tone t;
    t.wave = Wave::Sine;
    t.freq = freq;
    t.duration = seconds;
    t.amplitude = amplitude;
    t.envelope = {0.005f, 0.0f, 1.0f, 0.03f};
    return RenderTone(t);
}

Song Tune() {
    Song s;
    s.tempo = 120; // four beats in two seconds
    s.seconds = 2;
    Instrument lead;
    lead.wave = Wave::Square;
    lead.duty = 0.25f;
    lead.amplitude = 0.22f;
    lead.envelope = {0.004f, 0.08f, 0.6f, 0.05f};
    lead.pan = -0.3f;
    lead.cutoff = 5000;
    Instrument bass;
    bass.wave = Wave::Triangle;
    bass.amplitude = 0.35f;
    bass.envelope = {0.006f, 0.1f, 0.8f, 0.08f};
    bass.pan = 0.2f;
    s.instruments = {lead, bass};
    const float melody[8] = {72, 76, 79, 84, 83, 79, 76, 79};
    for (int i = 0; i < 8; ++i) s.notes.push_back({melody[i], i * 0.5f, 0.45f, 0});
    s.notes.push_back({48, 0, 1.9f, 1});
    s.notes.push_back({43, 2, 1.9f, 1});
    return s;
}

Song Other() {
    Song s;
    s.tempo = 150; // five beats in two seconds
    s.seconds = 2;
    Instrument pluck;
    pluck.wave = Wave::Saw;
    pluck.amplitude = 0.25f;
    pluck.envelope = {0.003f, 0.15f, 0.25f, 0.06f};
    pluck.cutoff = 2500;
    pluck.pan = 0.35f;
    Instrument pad;
    pad.wave = Wave::Sine;
    pad.amplitude = 0.2f;
    pad.envelope = {0.2f, 0.0f, 1.0f, 0.3f};
    pad.pan = -0.35f;
    pad.vibrato_rate = 5;
    pad.vibrato_depth = 0.15f;
    s.instruments = {pluck, pad};
    const float melody[10] = {69, 72, 76, 74, 72, 71, 72, 69, 64, 69};
    for (int i = 0; i < 10; ++i) s.notes.push_back({melody[i], i * 0.5f, 0.4f, 0});
    s.notes.push_back({57, 0, 4.8f, 1});
    s.notes.push_back({64, 0, 4.8f, 1, 0.6f});
    return s;
}

} // namespace

void MakeTestData(Writer& out) {
    out.PutPng("gfx/marker.png", Marker());
    PutSpriteAs(out, "gfx/arrow.png", Arrow(), LookFor("high/"));
    const std::string not_a_picture = "This file is not a picture.\n";
    out.Put("gfx/broken.png", std::vector<uint8_t>(not_a_picture.begin(), not_a_picture.end()));
    PutWav(out, "audio/beep.wav", Beep(0.2f, 880, 0.5f), 1);
    PutWav(out, "audio/long.wav", Beep(2.0f, 440, 0.4f), 1);
    PutMusic(out, "audio/music/tune.ogg", Tune());
    PutMusic(out, "audio/music/other.ogg", Other());
}

} // namespace assetgen
