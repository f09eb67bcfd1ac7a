#include "assets.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace assetgen {

namespace {
const float kMusicQuality = 0.3f;
}

bool PutSprite(Writer& out, const Sprite& sprite) {
  bool ok = true;
  for (const Look& look : Looks()) ok = PutSpriteAs(out, std::string("gfx/") + look.folder + sprite.name, sprite, look) && ok;
  return ok;
}

bool PutSpriteAs(Writer& out, const std::string& relative, const Sprite& sprite, const Look& look) {
  return out.PutPng(relative, RenderSprite(sprite, look).ToImage());
}

bool PutWav(Writer& out, const std::string& relative, const std::vector<float>& samples, int channels) {
  return out.Put(relative, EncodeWav(samples, channels));
}

namespace {

struct Encoded {
  std::vector<uint8_t> bytes;
  std::string error;
  bool ok = false;
};

Encoded Encode(const std::string& relative, const Song& song) {
  Encoded e;
  uint32_t serial = Crc32(reinterpret_cast<const uint8_t*>(relative.data()), relative.size());
  e.ok = EncodeOgg(RenderSong(song), 2, kMusicQuality, serial, "", e.bytes, e.error, song.rate);
  return e;
}

}  // namespace

bool PutMusic(Writer& out, const std::string& relative, const Song& song) {
  Encoded e = Encode(relative, song);
  if (!e.ok) return out.Fail(relative, e.error);
  return out.Put(relative, e.bytes);
}

bool PutMusicSet(Writer& out, const std::vector<std::pair<std::string, Song>>& songs) {
  std::vector<Encoded> done(songs.size());
  // Each worker takes the next song until none is left; the results do not depend on who made them.
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (size_t i; (i = next++) < songs.size();) done[i] = Encode(songs[i].first, songs[i].second);
  };
  unsigned workers = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), static_cast<unsigned>(songs.size())));
  std::vector<std::thread> threads;
  for (unsigned k = 1; k < workers; ++k) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  bool ok = true;
  for (size_t i = 0; i < songs.size(); ++i)
    ok = (done[i].ok ? out.Put(songs[i].first, done[i].bytes) : out.Fail(songs[i].first, done[i].error)) && ok;
  return ok;
}

}  // namespace assetgen
