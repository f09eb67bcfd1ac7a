// The asset generator's helpers that put sprites, sounds and encoded music into the output,
// encoding music tracks in parallel.
#include "assets.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace assetgen {

namespace {
// Vorbis VBR quality used for every music track.
const float music_quality = 0.3f;
}

bool PutSprite(Writer& out, const Sprite& sprite) {
    bool ok = true;
    for (const Look& look : Looks())
        ok = PutSpriteAs(out, std::string("gfx/") + look.folder + sprite.name, sprite, look) && ok;
    return ok;
}

bool PutSpriteAs(Writer& out, const std::string& relative, const Sprite& sprite, const Look& look) {
    return out.PutPng(relative, RenderSprite(sprite, look).ToImage());
}

bool PutWav(Writer& out, const std::string& relative, const std::vector<float>& samples, int channels) {
    return out.Put(relative, EncodeWav(samples, channels));
}

namespace {

MadeFile Encode(const std::string& relative, const Song& song) {
    MadeFile f;
    f.relative = relative;
    // The serial is the CRC-32 of the path's bytes, so the same path always gets the same serial.
    uint32_t serial = Crc32(reinterpret_cast<const uint8_t*>(relative.data()), relative.size());
    // Two channels because RenderSong returns interleaved stereo; the empty title adds no TITLE
    // tag.
    f.ok = EncodeOgg(RenderSong(song), 2, music_quality, serial, "", f.bytes, f.error, song.rate);
    return f;
}

} // namespace

bool PutMusic(Writer& out, const std::string& relative, const Song& song) {
    // Encodes on the calling thread, then reports through PutMade so success and failure are
    // handled as for the parallel set.
    return PutMade(out, {Encode(relative, song)});
}

bool PutMade(Writer& out, const std::vector<MadeFile>& files) {
    bool ok = true;
    // A failed file is passed to Fail with its stored error; the rest are still written in order.
    for (const MadeFile& f : files) ok = (f.ok ? out.Put(f.relative, f.bytes) : out.Fail(f.relative, f.error)) && ok;
    return ok;
}

void ParallelFor(size_t n, const std::function<void(size_t)>& make) {
    // Each worker takes the next index until none is left, so the results do not depend on who
    // made them.
    std::atomic<size_t> next{0};
    auto work = [&]() {
        // next++ is atomic, so each index below n goes to exactly one worker.
        for (size_t i; (i = next++) < n;) make(i);
    };
    // hardware_concurrency may report 0, so at least one worker runs, and never more than n: 8
    // cores and 3 songs give 3.
    size_t workers = std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), n));
    std::vector<std::thread> threads;
    for (size_t k = 1; k < workers; ++k) threads.emplace_back(work);
    // The calling thread is one of the workers, and it joins the others once its own share is
    // done.
    work();
    for (std::thread& t : threads) t.join();
}

std::vector<MadeFile> EncodeMusicSet(const std::vector<std::pair<std::string, Song>>& songs) {
    // Sized before the threads start, so each call writes only its own slot and nothing
    // reallocates.
    std::vector<MadeFile> made(songs.size());
    ParallelFor(songs.size(), [&](size_t i) { made[i] = Encode(songs[i].first, songs[i].second); });
    return made;
}

} // namespace assetgen
