// The launcher's main loop: one iteration per shown frame, handing the frame to the main menu,
// the pause menu or the running game.
#include "launcher.h"

namespace {

// Black at alpha 96: the veil over the paused game's snapshot.
const Vorpane::Video::Base::Color veil_color = 0x00000060;

void Pause_Toggle() {
    ConfigSection& video = game.videoCore->settings;
    paused = !paused;
    if (!paused) {
        game.audioCore->SetMusicVolume(to_int(config["musicvol"].ToNumber()));
        return;
    }
    Menu_Goto(0);
    game.audioCore->SetMusicVolume(to_int(config["musicvol"].ToNumber() * 0.5));

    double w = video["width"].ToNumber();
    double h = video["height"].ToNumber();
    game.videoCore->SetBlendMode(1);
    game.videoCore->DrawRect(0, 0, to_short(w * 1020.0 / h), 1020, veil_color, 0);
    game.videoCore->SetBlendMode(2);
    game.videoCore->KeepNextFrame();
    game.videoCore->Loop();

    auto old = sprites.find("pause");
    if (old != sprites.end() && old->second) game.videoCore->FreeSprite(old->second);
    Vorpane::Video::Base::Sprite* snapshot = game.videoCore->NewSprite();
    sprites["pause"] = snapshot;
    // No frame to read (a core that cannot read back) leaves the snapshot empty rather than
    // loading pixels that are not there.
    unsigned char* pixels = game.videoCore->ReadScreenPixels();
    if (pixels) {
        snapshot->LoadPixels(pixels, to_int(w), to_int(h), 3);
        delete[] pixels;
    }

    // The press that paused must not reach the pause menu as its back key (the same key by default).
    game.inputCore->Loop();
}

} // namespace

bool Launcher_Frame() {
    if (!in_main) return false;
    Effects_Begin();
    if (in_game) {
        std::string key = controls[0]["menu.p"].ToString();
        if (game.inputCore->GetButtonPress(key)) Pause_Toggle();
    }
    game.videoCore->Clear();
    game.videoCore->SetBlendMode(2);
    if (!in_game) {
        Object_Preload();
        Main_Menu();
    } else if (paused) {
        Pause_Menu();
    } else {
        Game_Loop();
    }
    Effects_End();
    game.Loop();
    return game.inputCore->Running();
}
