// What the asset generator makes, and the helpers that turn descriptions into files.
#pragma once

#include <functional>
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
/// Writes samples as a 16-bit WAV file at sample_rate.
bool PutWav(Writer& out, const std::string& relative, const std::vector<float>& samples, int channels);
/// Renders and encodes a song as Ogg Vorbis; the stream serial comes from the file's name,
/// so every file keeps its own serial from build to build.
bool PutMusic(Writer& out, const std::string& relative, const Song& song);

/// A file made away from the writer (on another thread): its bytes, or why there are none.
struct MadeFile {
    std::string relative;
    std::vector<uint8_t> bytes;
    std::string error;
    bool ok = false;
};
/// Writes each made file, or counts its failure, in order.
bool PutMade(Writer& out, const std::vector<MadeFile>& files);
/// Calls make(i) for every i below n on up to as many threads as the machine has cores; each
/// call may only touch what belongs to its own i.
void ParallelFor(size_t n, const std::function<void(size_t)>& make);
/// Renders and encodes each (relative path, song) as PutMusic does, side by side on threads.
std::vector<MadeFile> EncodeMusicSet(const std::vector<std::pair<std::string, Song>>& songs);

/// The pictures, sounds and music that the engine's tests load, with fixed names and contents.
void MakeTestData(Writer& out);
/// The game's own pictures, sounds and music below the installation folder.
void MakeGameData(Writer& out);
/// The player's ship as player.png draws it; the HUD's life icon shows the same figure.
Sprite PlayerShip();
/// The object kinds' sprites as drawn (kind_sprites.cpp); the previews reuse them.
std::vector<Sprite> KindSprites();
/// The object kinds' sprites, in every quality folder.
void MakeKindSprites(Writer& out);
/// The sprite files a mode's preview places (its ship, enemies, shots, cursor), in the order
/// drawn; empty for an unknown mode id.
std::vector<std::string> PreviewContents(const std::string& mode);
/// Pictures outside the quality folders: the logo and the modes' previews (screen_pictures.cpp).
void MakeScreenPictures(Writer& out);
/// The sound effects of audio/ (sound_effects.cpp).
void MakeSoundEffects(Writer& out);
/// The parts of a composed song that are its drums and its bass, by instrument index.
enum MusicPart { DrumKick = 0, DrumSnare = 1, DrumHat = 3, MusicBass = 5 };
/// The music tracks as composed, before rendering: (path below the installation folder, song).
std::vector<std::pair<std::string, Song>> MusicSongs();
/// The music of audio/music/, made but not yet written (music_tracks.cpp); it takes longest, so
/// the game data makes it on a thread of its own beside the pictures and sounds.
std::vector<MadeFile> MakeMusicFiles();
/// The music of audio/music/, made and written.
void MakeMusicTracks(Writer& out);

} // namespace assetgen
