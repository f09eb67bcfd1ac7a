#include "assets.h"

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

bool PutMusic(Writer& out, const std::string& relative, const Song& song) {
  std::vector<uint8_t> bytes;
  std::string error;
  uint32_t serial = Crc32(reinterpret_cast<const uint8_t*>(relative.data()), relative.size());
  if (!EncodeOgg(RenderSong(song), 2, kMusicQuality, serial, "", bytes, error)) return out.Fail(relative, error);
  return out.Put(relative, bytes);
}

}  // namespace assetgen
