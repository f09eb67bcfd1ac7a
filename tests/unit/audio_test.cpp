// The mixer audio core on SDL's dummy device (which plays in real time) and the null core.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/reports.h"
#include "vorpane/backends.h"

namespace {

using Vorpane::Audio::Base::Core;
using Vorpane::Audio::Base::Sound;

std::string TestData() {
    const char* dir = std::getenv("PELLDRIFT_TEST_DATA");
    return dir ? dir : "";
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// How long a test waits on the mixer's thread before calling it stalled. Generous, for a loaded
// machine: every wait ends as soon as its condition holds.
const int patience_ms = 30000;

// Polls until the condition holds or the time is up; the dummy device mixes on its own thread.
template <typename F>
bool WaitFor(F condition, int ms = patience_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        Sleep(10);
    }
    return condition();
}

// Lengths of sound measured in the frames the mixer mixed, not in the test's clock: the dummy
// device falls behind when the machine is busy, and the test's thread may wake late. The post-mix
// hook runs on the mixer's thread after every chunk: the first call runs `start` at a chunk
// boundary, every later one adds the chunk's frames while `playing` still holds.
class MixWatch {
public:
    MixWatch(std::function<void()> start, std::function<bool()> playing)
        : start(std::move(start)), playing(std::move(playing)) {
        int channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        frame_bytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
        Mix_SetPostMix(&MixWatch::Hook, this);
    }
    ~MixWatch() { Mix_SetPostMix(nullptr, nullptr); }
    MixWatch(const MixWatch&) = delete;
    MixWatch& operator=(const MixWatch&) = delete;

    long Frames(double seconds) const { return static_cast<long>(seconds * frequency); }
    long ChunkFrames() const { return chunk_frames.load(); }
    // Whole chunks mixed after the start while the sound still played; the chunk it ended in is
    // not counted, so the sound's true length lies within one chunk above this.
    long Played() const { return played.load(); }
    bool Ended() const { return ended.load(); }
    bool Started() const { return started.load(); }

    // Waits until the sound ended or has played `frames`; false only if the mixer stalled.
    bool WaitUntilEndedOr(long frames) const {
        return WaitFor([&] { return Ended() || Played() >= frames; });
    }

private:
    static void SDLCALL Hook(void* self, Uint8*, int len) { static_cast<MixWatch*>(self)->Chunk(len); }
    void Chunk(int len) {
        long frames = frame_bytes > 0 ? len / frame_bytes : 0;
        chunk_frames = frames;
        if (!started) {
            start();
            started = true;
        } else if (!ended) {
            if (playing())
                played += frames;
            else
                ended = true;
        }
    }

    std::function<void()> start;
    std::function<bool()> playing;
    int frequency = 0;
    int frame_bytes = 0;
    std::atomic<long> chunk_frames{0};
    std::atomic<long> played{0};
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
};

// A test sound's length in frames of the open device.
long SoundFrames(const char* name) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_Chunk* chunk = Mix_LoadWAV((TestData() + "/audio/" + name).c_str());
    if (!chunk) return 0;
    long frames = static_cast<long>(chunk->alen) / (SDL_AUDIO_BITSIZE(format) / 8 * channels);
    Mix_FreeChunk(chunk);
    return frames;
}

int Lines(const std::string& text) {
    int lines = 0;
    for (char c : text)
        if (c == '\n') ++lines;
    return lines;
}

class MixerAudio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(TestData().empty()) << "PELLDRIFT_TEST_DATA is not set";
        core.reset(Vorpane::Backends::NewMixerAudio());
        core->settings["sounddir"].AssignString(TestData() + "/audio/");
        core->settings["musicdir"].AssignString(TestData() + "/audio/music/");
        ASSERT_TRUE(core->Init());
    }
    void TearDown() override {
        if (core) core->Quit();
    }

    std::unique_ptr<Core> core;
};

TEST_F(MixerAudio, PlayIsPlayingAndStop) {
    Sound* beep = core->LoadSound("beep.wav");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep, core->LoadSound("beep.wav"));
    EXPECT_EQ(beep->IsPlaying(), 0);
    beep->Stop(); // never played: harmless

    beep->Play(1);
    EXPECT_NE(beep->IsPlaying(), 0);
    EXPECT_TRUE(WaitFor([&] { return beep->IsPlaying() == 0; })) << "a single play never ended";

    Sound* loop = core->LoadSound("beep.wav");
    {
        MixWatch watch([&] { loop->Play(-1); }, [&] { return loop->IsPlaying() != 0; });
        const long beyond_twice = SoundFrames("beep.wav") * 5 / 2;
        ASSERT_GT(beyond_twice, 0);
        ASSERT_TRUE(watch.WaitUntilEndedOr(beyond_twice)) << "the mixer stalled";
        EXPECT_FALSE(watch.Ended()) << "a looping sound ended after " << watch.Played() << " frames";
    }
    EXPECT_NE(loop->IsPlaying(), 0);
    loop->Stop();
    EXPECT_EQ(loop->IsPlaying(), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudio, PlayCountRepeatsAndZeroPlaysNothing) {
    Sound* beep = core->LoadSound("beep.wav");
    beep->Play(0);
    EXPECT_EQ(beep->IsPlaying(), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);

    const long once = SoundFrames("beep.wav");
    ASSERT_GT(once, 0);
    MixWatch watch([&] { beep->Play(3); }, [&] { return beep->IsPlaying() != 0; });
    ASSERT_TRUE(watch.WaitUntilEndedOr(10 * once)) << "the mixer stalled";
    EXPECT_TRUE(watch.Ended()) << "three plays never ended";
    EXPECT_LE(watch.Played(), 3 * once);
    EXPECT_GT(watch.Played(), 3 * once - 2 * watch.ChunkFrames()) << "played " << watch.Played() << " frames";
}

TEST_F(MixerAudio, StoppingASoundLeavesTheChannelsNewOwnerAlone) {
    Sound* beep = core->LoadSound("beep.wav");
    Sound* longer = core->LoadSound("long.wav");
    beep->Play(1);
    ASSERT_TRUE(WaitFor([&] { return Mix_Playing(-1) == 0; }));

    // The freed channel is the first one free, so the long sound takes over the beep's channel.
    longer->Play(1);
    ASSERT_NE(longer->IsPlaying(), 0);
    EXPECT_EQ(beep->IsPlaying(), 0);
    beep->Stop();
    EXPECT_NE(longer->IsPlaying(), 0);
    EXPECT_EQ(Mix_Playing(-1), 1);
    longer->Stop();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudio, PlaysBeyondTheChannelsAreDropped) {
    Sound* longer = core->LoadSound("long.wav");
    Sound* beep = core->LoadSound("beep.wav");
    for (int i = 0; i < 32; ++i) longer->Play(1);
    EXPECT_EQ(Mix_Playing(-1), 32);
    beep->Play(1);
    EXPECT_EQ(beep->IsPlaying(), 0);
    longer->Play(1); // dropped too: the sound keeps the channel it had
    EXPECT_NE(longer->IsPlaying(), 0);

    core->StopSounds(0);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(longer->IsPlaying(), 0);
    beep->Play(1);
    EXPECT_NE(beep->IsPlaying(), 0);
}

TEST_F(MixerAudio, StopSoundsFadesEveryChannel) {
    Sound* longer = core->LoadSound("long.wav");
    longer->Play(1);
    longer->Play(1);
    MixWatch watch([&] { core->StopSounds(100); }, [] { return Mix_Playing(-1) > 0; });
    ASSERT_TRUE(watch.WaitUntilEndedOr(SoundFrames("long.wav"))) << "the mixer stalled";
    EXPECT_TRUE(watch.Ended()) << "the sounds played on to their end";
    // The mixer fades channels by the clock, so a late mixer thread ends it sooner, never later.
    EXPECT_LT(watch.Played(), watch.Frames(0.1) + 2 * watch.ChunkFrames()) << "a 100 ms fade still plays";
}

TEST_F(MixerAudio, PlayMusicOfThePlayingTrackChangesNothing) {
    core->PlayMusic("tune.ogg");
    ASSERT_TRUE(Mix_PlayingMusic());
    ASSERT_TRUE(WaitFor([] { return Mix_GetMusicPosition(nullptr) > 0.3; }));
    double before = Mix_GetMusicPosition(nullptr);
    for (int i = 0; i < 10; ++i) core->PlayMusic("tune.ogg"); // as every frame does
    EXPECT_GE(Mix_GetMusicPosition(nullptr), before);

    core->PlayMusic("other.ogg");
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_LT(Mix_GetMusicPosition(nullptr), before);
}

TEST_F(MixerAudio, MusicLoopsAndRestartsAfterAStop) {
    core->PlayMusic("tune.ogg");
    core->StopMusic(0);
    EXPECT_FALSE(Mix_PlayingMusic());
    {
        MixWatch watch([&] { core->PlayMusic("tune.ogg"); }, [] { return Mix_PlayingMusic() != 0; });
        ASSERT_TRUE(watch.WaitUntilEndedOr(watch.Frames(2.3))) << "the mixer stalled"; // past the 2 s track's end
        EXPECT_FALSE(watch.Ended()) << "music does not loop: it ended after " << watch.Played() << " frames";
    }
    {
        MixWatch watch([&] { core->StopMusic(100); }, [] { return Mix_PlayingMusic() != 0; });
        ASSERT_TRUE(watch.WaitUntilEndedOr(watch.Frames(5))) << "the mixer stalled";
        EXPECT_TRUE(watch.Ended()) << "the music never stopped";
        EXPECT_LT(watch.Played(), watch.Frames(0.1) + 2 * watch.ChunkFrames()) << "a 100 ms fade still plays";
    }
    core->PlayMusic("tune.ogg");
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(MixerAudio, ANewTrackDoesNotWaitForAFadeOut) {
    core->PlayMusic("tune.ogg");
    core->StopMusic(6000);
    ASSERT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
    MixWatch clock([] {}, [] { return true; });
    ASSERT_TRUE(WaitFor([&] { return clock.Started(); })) << "the mixer stalled";
    const long before = clock.Played();
    core->PlayMusic("other.ogg");
    // Waiting for the fade would mix six seconds of it; anything near that is a frozen game.
    EXPECT_LT(clock.Played() - before, clock.Frames(3));
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_NE(Mix_FadingMusic(), MIX_FADING_OUT);
}

TEST_F(MixerAudio, VolumesAreClampedStoredAndScaled) {
    struct Case {
        int set;
        int stored;
        int mixer;
    };
    const Case cases[] = {{-5, 0, 0}, {0, 0, 0}, {37, 37, 47}, {100, 100, 128}, {250, 100, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        core->SetSoundVolume(c.set);
        core->SetMusicVolume(c.set);
        EXPECT_EQ(core->settings["soundvol"].GetKind(), Vorpane::Config::Base::ConfigKey::Number);
        EXPECT_EQ(core->settings["soundvol"].ToNumber(), c.stored);
        EXPECT_EQ(core->settings["musicvol"].ToNumber(), c.stored);
        EXPECT_EQ(Mix_Volume(-1, -1), c.mixer);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer);
    }
}

TEST_F(MixerAudio, StoredVolumesApplyAtInit) {
    core->Quit();
    core->settings["soundvol"].AssignNumber(37.9);
    core->settings["musicvol"].AssignNumber(1e300);
    ASSERT_TRUE(core->Init());
    EXPECT_EQ(Mix_Volume(-1, -1), 47);
    EXPECT_EQ(core->settings["soundvol"].ToNumber(), 37);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    EXPECT_EQ(core->settings["musicvol"].ToNumber(), 100);
}

TEST_F(MixerAudio, MissingFilesAreSilentAndReportedOnce) {
    testing::internal::CaptureStderr();
    Sound* missing = core->LoadSound("no-such-sound.wav");
    Sound* again = core->LoadSound("no-such-sound.wav");
    missing->Play(1);
    for (int i = 0; i < 5; ++i) core->PlayMusic("no-such-track.ogg");
    std::string said = testing::internal::GetCapturedStderr();

    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing, again);
    EXPECT_EQ(missing->IsPlaying(), 0);
    missing->Stop();
    EXPECT_EQ(Lines(said), 2) << said;
    EXPECT_NE(said.find("no-such-sound.wav"), std::string::npos) << said;
    EXPECT_NE(said.find("no-such-track.ogg"), std::string::npos) << said;
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST(MixerAudioFiles, WhatIsNoRegularFileCountsAsMissingWithoutWaiting) {
    // A FIFO in a sound's or a track's place would hold the frame until someone writes to it.
    testkit::TempDir dir;
    ASSERT_EQ(mkdir((dir / "audio").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir / "audio/fifo.wav").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "audio/fifo.ogg").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir / "audio/folder.wav").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "audio/zero.ogg").c_str()), 0);
    std::unique_ptr<Core> core(Vorpane::Backends::NewMixerAudio());
    core->settings["sounddir"].AssignString(dir / "audio/");
    core->settings["musicdir"].AssignString(dir / "audio/");
    testkit::Watchdog watchdog(20, "an audio file that is no regular file");

    // Before the device opens the file is only looked at; that must not wait either.
    testing::internal::CaptureStderr();
    Sound* early = core->LoadSound("fifo.wav");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(said), 1) << said;
    EXPECT_NE(said.find("not a regular file"), std::string::npos) << said;

    ASSERT_TRUE(core->Init());
    testing::internal::CaptureStderr();
    Sound* folder = core->LoadSound("folder.wav");
    folder->Play(1);
    early->Play(1);
    for (int i = 0; i < 3; ++i) core->PlayMusic("fifo.ogg");
    for (int i = 0; i < 3; ++i) core->PlayMusic("zero.ogg");
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(said), 3) << said;
    for (const char* name : {"folder.wav", "fifo.ogg", "zero.ogg"})
        EXPECT_NE(said.find(std::string(name) + "\": not a regular file"), std::string::npos) << name << " in " << said;
    EXPECT_EQ(folder->IsPlaying(), 0);
    EXPECT_EQ(early->IsPlaying(), 0);
    EXPECT_FALSE(Mix_PlayingMusic());
    core->Quit();
}

TEST_F(MixerAudio, SoundsOutliveARestartOfTheDevice) {
    Sound* beep = core->LoadSound("beep.wav");
    core->PlayMusic("tune.ogg");
    core->Quit();
    beep->Play(1);
    EXPECT_EQ(beep->IsPlaying(), 0);
    beep->Stop();
    core->PlayMusic("tune.ogg");
    core->SetSoundVolume(37);
    EXPECT_EQ(core->settings["soundvol"].ToNumber(), 37);

    ASSERT_TRUE(core->Init());
    EXPECT_EQ(Mix_Volume(-1, -1), 47);
    EXPECT_EQ(beep, core->LoadSound("beep.wav"));
    beep->Play(1);
    EXPECT_NE(beep->IsPlaying(), 0);
    core->PlayMusic("tune.ogg");
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST(MixerAudioNoDevice, AnUnknownDriverLeavesASilentWorkingCore) {
    std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<Core> core(Vorpane::Backends::NewMixerAudio());
    core->settings["sounddir"].AssignString(TestData() + "/audio/");
    core->settings["musicdir"].AssignString(TestData() + "/audio/music/");

    testing::internal::CaptureStderr();
    bool started = core->Init();
    Sound* beep = core->LoadSound("beep.wav");
    beep->Play(-1);
    core->PlayMusic("tune.ogg");
    core->SetMusicVolume(250);
    core->StopMusic(500);
    core->StopSounds(0);
    std::string said = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(started);
    EXPECT_EQ(Lines(said), 1) << said;
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->IsPlaying(), 0);
    beep->Stop();
    EXPECT_EQ(core->settings["musicvol"].ToNumber(), 100);
    core->Quit();

    // Once a device is there, the same core and its sounds come alive.
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    ASSERT_TRUE(core->Init());
    beep->Play(1);
    EXPECT_NE(beep->IsPlaying(), 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    core->Quit();
}

TEST(NullAudio, PlaysNothingAndKeepsTheVolumes) {
    std::unique_ptr<Core> core(Vorpane::Backends::NewNullAudio());
    ASSERT_TRUE(core->Init());
    Sound* sound = core->LoadSound("anything.wav");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound, core->LoadSound("anything.wav"));
    sound->Play(-1);
    EXPECT_EQ(sound->IsPlaying(), 0);
    sound->Stop();
    core->PlayMusic("tune.ogg");
    core->StopMusic(0);
    core->StopSounds(0);
    core->SetSoundVolume(-5);
    core->SetMusicVolume(250);
    EXPECT_EQ(core->settings["soundvol"].ToNumber(), 0);
    EXPECT_EQ(core->settings["musicvol"].ToNumber(), 100);
    core->Quit();
}

} // namespace
