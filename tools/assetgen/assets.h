// What the asset generator makes, and the helpers that turn descriptions into files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "music.h"
#include "output.h"
#include "sprite.h"
#include "synth.h"

namespace assetgen {

/// Writes the sprite once per look, as gfx/<look folder>/<name>.
bool PutSprite(Writer& out, const Sprite& sprite);
/// Writes the sprite in a single look at the given path (for pictures outside the quality folders).
bool PutSpriteAs(Writer& out, const std::string& relative, const Sprite& sprite, const Look& look);
/// Writes samples as a 16-bit WAV file at kSampleRate.
bool PutWav(Writer& out, const std::string& relative, const std::vector<float>& samples, int channels);
/// Renders and encodes a song as Ogg Vorbis; the stream serial comes from the file's name,
/// so every file keeps its own serial from build to build.
bool PutMusic(Writer& out, const std::string& relative, const Song& song);
/// As PutMusic for each (relative path, song), rendering and encoding them side by side on
/// threads; the files are written in the given order.
bool PutMusicSet(Writer& out, const std::vector<std::pair<std::string, Song>>& songs);

/// The pictures, sounds and music that the engine's tests load, with fixed names and contents.
void MakeTestData(Writer& out);
/// The game's own pictures, sounds and music below the installation folder.
void MakeGameData(Writer& out);
/// The object kinds' sprites as drawn (kind_sprites.cpp); the previews reuse them.
std::vector<Sprite> KindSprites();
/// The object kinds' sprites, in every quality folder.
void MakeKindSprites(Writer& out);
/// Pictures outside the quality folders: the logo and the modes' previews (screen_pictures.cpp).
void MakeScreenPictures(Writer& out);
/// The sound effects of audio/ (sound_effects.cpp).
void MakeSoundEffects(Writer& out);
/// The music of audio/music/ (music_tracks.cpp).
void MakeMusicTracks(Writer& out);

}  // namespace assetgen
