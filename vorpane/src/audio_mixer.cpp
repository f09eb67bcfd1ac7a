// The SDL2_mixer audio back end. Sounds live as long as the core and survive a restart of the
// device: they are reloaded by path, so pointers kept in the game's tables never dangle.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "asset_file.h"
#include "vorpane/backends.h"

namespace Vorpane {
namespace {

const int mix_frequency = 44100;
const int mix_channels = 32;
const int chunk_samples = 1024;

void Report(const char* what, const std::string& subject, const char* why) {
    std::fprintf(stderr, "%s \"%s\": %s\n", what, subject.c_str(), why);
    std::fflush(stderr);
}

// Volumes come from settings files and menus: anything, NaN included, lands in 0 to 100.
int ClampVolume(double volume) {
    if (!(volume > 0)) return 0;
    if (volume > 100) return 100;
    return static_cast<int>(volume);
}

int MixerVolume(int volume) { return volume * MIX_MAX_VOLUME / 100; }

class MixerSound : public Audio::Base::Sound {
public:
    explicit MixerSound(std::string path) : path(std::move(path)) {}
    ~MixerSound() override { Unload(); }

    int IsPlaying() override {
        // The channel counts only while it still plays this chunk: another sound may have taken it.
        if (!chunk || channel < 0) return 0;
        return Mix_Playing(channel) && Mix_GetChunk(channel) == chunk ? 1 : 0;
    }

    void Play(int n) override {
        if (!chunk || n == 0) return;
        int started = Mix_PlayChannel(-1, chunk, n < 0 ? -1 : n - 1);
        // Every channel busy: the play is dropped and the sound keeps the channel it had.
        if (started >= 0) channel = started;
    }

    void Stop() override {
        if (IsPlaying()) Mix_HaltChannel(channel);
    }

    // With the device open; a file that cannot be read is said once per run.
    void Load() {
        Unload();
        std::string why;
        SDL_RWops* file = OpenAssetFile(path, why);
        if (!file) {
            ReportOnce(why.c_str());
            return;
        }
        chunk = Mix_LoadWAV_RW(file, 1);
        if (!chunk) ReportOnce(Mix_GetError());
    }

    void Unload() {
        if (chunk) Mix_FreeChunk(chunk);
        chunk = nullptr;
        channel = -1;
    }

    // With the device closed the file is only looked at, so a missing one is still reported.
    void Check() {
        std::string why;
        SDL_RWops* file = OpenAssetFile(path, why);
        if (file)
            SDL_RWclose(file);
        else
            ReportOnce(why.c_str());
    }

private:
    void ReportOnce(const char* why) {
        if (reported) return;
        reported = true;
        Report("Unable to load sound", path, why);
    }

    std::string path;
    Mix_Chunk* chunk = nullptr;
    int channel = -1; ///< where the last play started, -1 before the first
    bool reported = false;
};

class MixerAudio : public Audio::Base::Core {
public:
    ~MixerAudio() override {
        if (open) Quit();
    }

    bool Init() override {
        if (open) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Silent(SDL_GetError());
            return false;
        }
        if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
            std::fprintf(stderr, "Music in OGG files will not play: %s\n", Mix_GetError());
            std::fflush(stderr);
        }
        if (Mix_OpenAudio(mix_frequency, MIX_DEFAULT_FORMAT, 2, chunk_samples) != 0) {
            Silent(Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(mix_channels);
        open = true;

        auto soundvol = settings.find("soundvol");
        if (soundvol != settings.end() && soundvol->second.GetKind() != Config::Base::ConfigKey::Unset)
            StoreVolume("soundvol", soundvol->second.ToNumber());
        auto musicvol = settings.find("musicvol");
        if (musicvol != settings.end() && musicvol->second.GetKind() != Config::Base::ConfigKey::Unset)
            StoreVolume("musicvol", musicvol->second.ToNumber());
        ApplyVolumes();

        for (auto& entry : sounds) entry.second->Load();
        return true;
    }

    void Loop() override {}

    void Quit() override {
        if (!open) return;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& entry : sounds) entry.second->Unload();
        for (auto& entry : music)
            if (entry.second) Mix_FreeMusic(entry.second);
        music.clear();
        music_playing.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open = false;
    }

    Audio::Base::Sound* LoadSound(std::string file) override {
        std::string path = Folder("sounddir") + file;
        std::unique_ptr<MixerSound>& sound = sounds[path];
        if (!sound) {
            sound.reset(new MixerSound(path));
            if (open)
                sound->Load();
            else
                sound->Check();
        }
        return sound.get();
    }

    void SetSoundVolume(int volume) override {
        StoreVolume("soundvol", volume);
        ApplyVolumes();
    }

    void SetMusicVolume(int volume) override {
        StoreVolume("musicvol", volume);
        ApplyVolumes();
    }

    void PlayMusic(std::string file) override {
        if (!open) return;
        std::string path = Folder("musicdir") + file;
        // Called every frame: the track already playing (or fading out) is left alone.
        if (path == music_playing && Mix_PlayingMusic()) return;
        Mix_Music* track = Music(path);
        // Starting over a fade-out would make the mixer wait for the fade to end, freezing the frame.
        if (Mix_FadingMusic() == MIX_FADING_OUT) Mix_HaltMusic();
        music_playing = path;
        if (!track) {
            Mix_HaltMusic();
            return;
        }
        if (Mix_PlayMusic(track, -1) != 0 && music_reported.insert(path).second)
            Report("Unable to play music", path, Mix_GetError());
    }

    void StopMusic(int ms) override {
        if (!open) return;
        if (ms > 0)
            Mix_FadeOutMusic(ms);
        else
            Mix_HaltMusic();
    }

    void StopSounds(int ms) override {
        if (!open) return;
        if (ms > 0)
            Mix_FadeOutChannel(-1, ms);
        else
            Mix_HaltChannel(-1);
    }

private:
    void Silent(const char* why) {
        std::fprintf(stderr, "No audio device (%s); the game goes on without sound\n", why);
        std::fflush(stderr);
    }

    std::string Folder(const char* key) {
        auto it = settings.find(key);
        return it == settings.end() ? std::string() : it->second.ToString();
    }

    void StoreVolume(const char* key, double volume) { settings[key].AssignNumber(ClampVolume(volume)); }

    int Volume(const char* key) {
        auto it = settings.find(key);
        return it == settings.end() ? MIX_MAX_VOLUME : MixerVolume(ClampVolume(it->second.ToNumber()));
    }

    void ApplyVolumes() {
        if (!open) return;
        Mix_Volume(-1, Volume("soundvol"));
        Mix_VolumeMusic(Volume("musicvol"));
    }

    // Loaded once per path; a track that fails is remembered as absent and reported once.
    Mix_Music* Music(const std::string& path) {
        auto it = music.find(path);
        if (it != music.end()) return it->second;
        std::string why;
        SDL_RWops* file = OpenAssetFile(path, why);
        // The track streams from the file while it plays, so the music owns it from here on.
        Mix_Music* track = file ? Mix_LoadMUS_RW(file, 1) : nullptr;
        if (file && !track) why = Mix_GetError();
        if (!track && music_reported.insert(path).second) Report("Unable to load music", path, why.c_str());
        music[path] = track;
        return track;
    }

    std::map<std::string, std::unique_ptr<MixerSound>> sounds; // by path, for the life of the core
    std::map<std::string, Mix_Music*> music;                   // by path, while the device is open
    std::set<std::string> music_reported;
    std::string music_playing; // path of the track last started
    bool open = false;
};

} // namespace

namespace Backends {
Audio::Base::Core* NewMixerAudio() { return new MixerAudio; }
} // namespace Backends

} // namespace Vorpane
