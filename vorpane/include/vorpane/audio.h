// The audio core and its sounds. Volumes are 0 to 100.
#pragma once

#include <string>

#include "vorpane/core.h"
#include "vorpane/export.h"

namespace Vorpane {
namespace Audio {
namespace Base {

class VORPANE_API Sound {
public:
    virtual ~Sound();

    /// Non-zero while this sound is still playing on the channel it was last started on.
    virtual int IsPlaying() = 0;
    /// n = 1 plays once, n > 1 that many times, -1 loops until Stop. Dropped when every channel is busy.
    virtual void Play(int n) = 0;
    /// Stops this sound; a channel that another sound took over is left alone.
    virtual void Stop() = 0;
};

/// The audio core. Settings: "sounddir" and "musicdir" (folders that file names are relative to),
/// "soundvol" and "musicvol" (kept by the volume setters).
class VORPANE_API Core : public Vorpane::Core {
public:
    /// The sound of a file under "sounddir", loaded once per name and owned by the core; never null
    /// (a missing file or a silent device gives a sound that plays nothing).
    virtual Sound* LoadSound(std::string file) = 0;
    /// Clamped to 0 to 100.
    virtual void SetSoundVolume(int volume) = 0;
    virtual void SetMusicVolume(int volume) = 0;
    /// Loops a track under "musicdir"; the track already playing goes on untouched.
    virtual void PlayMusic(std::string file) = 0;
    /// Fades the music out over ms milliseconds; 0 stops it at once.
    virtual void StopMusic(int ms) = 0;
    /// Fades every sound out over ms milliseconds; 0 stops them all at once.
    virtual void StopSounds(int ms) = 0;
};

} // namespace Base
} // namespace Audio
} // namespace Vorpane
