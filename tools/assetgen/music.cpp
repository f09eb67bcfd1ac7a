// Music rendering and encoding: note tables to stereo PCM with echo, and the Ogg Vorbis encoder.
#include "music.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Ping-pong: each side's delay line feeds the other's. In a loop the lines run through the
// piece twice and only the second pass is kept, so the repeats at the start are those of the
// end, as they are when the loop plays round.
void AddEcho(std::vector<float>& left, std::vector<float>& right, const Echo& echo, float beat, bool loop, int rate) {
    const size_t frames = left.size();
    const size_t delay = std::max<size_t>(1, static_cast<size_t>(std::lround(echo.beats * beat * rate)));
    std::vector<float> line_l(delay, 0.0f), line_r(delay, 0.0f);
    std::vector<float> wet_l(frames, 0.0f), wet_r(frames, 0.0f);
    size_t pos = 0;
    for (int pass = loop ? 0 : 1; pass < 2; ++pass)
        for (size_t i = 0; i < frames; ++i) {
            float out_l = line_l[pos], out_r = line_r[pos];
            // The right line hears the dry mono sum; the left hears only the right's repeats.
            line_r[pos] = 0.5f * (left[i] + right[i]) + out_l * echo.feedback;
            line_l[pos] = out_r * echo.feedback;
            pos = (pos + 1) % delay;
            wet_l[i] = out_l;
            wet_r[i] = out_r;
        }
    for (size_t i = 0; i < frames; ++i) {
        left[i] += wet_l[i] * echo.mix;
        right[i] += wet_r[i] * echo.mix;
    }
}

} // namespace

float PitchToHz(float pitch) { return 440.0f * std::pow(2.0f, (pitch - 69.0f) / 12.0f); }

std::vector<float> RenderSong(const Song& song) {
    const size_t frames = static_cast<size_t>(std::lround(std::max(song.seconds, 0.0f) * song.rate));
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    const float beat = 60.0f / std::max(song.tempo, 1.0f);
    uint32_t seed = 1;
    for (const Note& note : song.notes) {
        ++seed; // every note draws its own noise, the same on every build
        if (note.instrument < 0 || note.instrument >= static_cast<int>(song.instruments.size())) continue;
        const Instrument& ins = song.instruments[static_cast<size_t>(note.instrument)];
        size_t offset = static_cast<size_t>(std::lround(note.start * beat * song.rate));
        if (offset >= frames) continue;
        Tone tone;
        tone.wave = ins.wave;
        tone.freq = ins.wave == Wave::Noise && ins.noise_rate >= 0 ? ins.noise_rate : PitchToHz(note.pitch);
        if (ins.sweep != 0) tone.freq_end = PitchToHz(note.pitch + ins.sweep);
        tone.sweep_time = ins.sweep_time;
        tone.duration = note.length * beat;
        tone.amplitude = ins.amplitude * note.velocity;
        tone.duty = ins.duty;
        tone.vibrato_rate = ins.vibrato_rate;
        tone.vibrato_depth = ins.vibrato_depth;
        tone.envelope = ins.envelope;
        tone.seed = seed;
        std::vector<float> mono = RenderTone(tone, song.rate);
        LowPass(mono, ins.cutoff, song.rate);
        if (ins.highpass > 0) HighPass(mono, ins.highpass, song.rate);
        float angle = (std::clamp(ins.pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
        size_t room = frames - offset;
        if (song.loop && mono.size() > room) {
            // The tail wraps round to the start, as many times as it is longer than the piece.
            for (size_t done = 0; done < mono.size();) {
                size_t at = (offset + done) % frames;
                size_t run = std::min(mono.size() - done, frames - at);
                std::vector<float> part(mono.begin() + static_cast<std::ptrdiff_t>(done),
                                        mono.begin() + static_cast<std::ptrdiff_t>(done + run));
                MixInto(left, part, at, std::cos(angle));
                MixInto(right, part, at, std::sin(angle));
                done += run;
            }
            continue;
        }
        // A note cut by the end of the piece still fades out instead of stopping dead.
        if (mono.size() > room) {
            mono.resize(room);
            size_t fade = std::min(room, static_cast<size_t>(min_ramp * song.rate));
            for (size_t i = 0; i < fade; ++i) mono[room - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        }
        MixInto(left, mono, offset, std::cos(angle));
        MixInto(right, mono, offset, std::sin(angle));
    }
    if (song.echo.mix > 0 && frames > 0) AddEcho(left, right, song.echo, beat, song.loop, song.rate);
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    if (song.peak > 0) ToPeak(out, song.peak);
    return out;
}

bool EncodeOgg(const std::vector<float>& samples, int channels, float quality, uint32_t serial,
               const std::string& title, std::vector<uint8_t>& out, std::string& error, int rate) {
    out.clear();
    if (channels < 1 || samples.size() % static_cast<size_t>(channels) != 0) {
        error = "the samples do not divide into channels";
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refused the format";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (!title.empty()) vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    ogg_page page;
    auto put_page = [&]() {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };

    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // The headers get pages of their own, so the audio starts on a fresh page as players expect.
    while (ogg_stream_flush(&stream, &page) != 0) put_page();

    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t chunk_frames = 4096;
    bool done = false;
    for (size_t pos = 0; !done;) {
        size_t run = std::min(chunk_frames, frames - pos);
        if (run == 0) {
            vorbis_analysis_wrote(&dsp, 0); // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(run));
            for (size_t i = 0; i < run; ++i)
                for (int c = 0; c < channels; ++c) {
                    float s = samples[(pos + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                    buffer[c][i] = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
                }
            vorbis_analysis_wrote(&dsp, static_cast<int>(run));
            pos += run;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    put_page();
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
        if (run == 0) done = true;
    }
    // Whatever the last page-out left in the stream (at least the end-of-stream page) goes out too.
    while (ogg_stream_flush(&stream, &page) != 0) put_page();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

} // namespace assetgen
