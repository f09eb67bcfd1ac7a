// The engine's game object: owns the cores, starts them, runs the frame and stops them.
#pragma once

#include <memory>
#include <string>

#include "vorpane/audio.h"
#include "vorpane/config.h"
#include "vorpane/export.h"
#include "vorpane/input.h"
#include "vorpane/video.h"

namespace Vorpane {

class Game;

/// A helper that Game::Loop runs once per frame after the cores, such as the frame limiter.
class VORPANE_API Utility {
public:
    virtual ~Utility();
    /// Called at the end of every Game::Loop.
    virtual void Loop(Game& game) = 0;
};

class VORPANE_API Game {
public:
    /// Chooses the back ends by name: video ("opengl", "null"), audio ("default", "null"),
    /// input ("default", "null"), configuration ("ini", "memory") and platform ("default": SDL,
    /// "null"). Makes the cores but starts nothing, so it is safe in a static initialiser.
    Game(std::string video, std::string audio, std::string input, std::string config, std::string platform);
    virtual ~Game();

    /// Starts the platform and the cores; the video core opens the window from its settings.
    /// False when any core failed to start; Started tells which.
    virtual bool Init();
    /// Shows the frame, takes in events, runs the utilities (the frame limiter keeps "fps").
    virtual void Loop();
    /// Stops the cores in the reverse order; sections set before it are kept by the store.
    virtual void Quit();
    /// Loads a utility by kind and name: ("framerate", any name) gives the frame limiter that
    /// paces Loop to the video setting "fps". False for an unknown kind.
    virtual bool LoadUtility(std::string kind, std::string name);
    /// Whether the last Init started this core (one of the four pointers as they were then).
    bool Started(const Core* core) const;

    /// The cores in use. videoCore may be replaced (by a layer around it); the Game keeps and
    /// finally deletes the cores it made itself, whatever these pointers hold then.
    Audio::Base::Core* audioCore;
    Input::Base::Core* inputCore;
    Video::Base::Core* videoCore;
    Config::Base::Core* configCore;

private:
    struct Owned;
    std::unique_ptr<Owned> owned;
};

} // namespace Vorpane
