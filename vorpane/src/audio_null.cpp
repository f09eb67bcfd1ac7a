// The audio back end that plays nothing, for tests and runs without sound. The volume
// settings are still kept, so screens that show them read what was set.
#include <map>
#include <memory>
#include <string>

#include "vorpane/backends.h"

namespace Vorpane {
namespace {

class NullSound : public Audio::Base::Sound {
public:
    int IsPlaying() override { return 0; }
    void Play(int) override {}
    void Stop() override {}
};

int ClampVolume(int volume) { return volume < 0 ? 0 : volume > 100 ? 100 : volume; }

class NullAudio : public Audio::Base::Core {
public:
    bool Init() override { return true; }
    void Loop() override {}
    void Quit() override {}

    Audio::Base::Sound* LoadSound(std::string file) override {
        std::unique_ptr<NullSound>& sound = sounds[file];
        if (!sound) sound.reset(new NullSound);
        return sound.get();
    }

    void SetSoundVolume(int volume) override { settings["soundvol"].AssignNumber(ClampVolume(volume)); }
    void SetMusicVolume(int volume) override { settings["musicvol"].AssignNumber(ClampVolume(volume)); }
    void PlayMusic(std::string) override {}
    void StopMusic(int) override {}
    void StopSounds(int) override {}

private:
    std::map<std::string, std::unique_ptr<NullSound>> sounds;
};

} // namespace

namespace Backends {
Audio::Base::Core* NewNullAudio() { return new NullAudio; }
} // namespace Backends

} // namespace Vorpane
