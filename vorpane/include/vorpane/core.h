// The common base of the engine's cores (video, audio, input, configuration).
#pragma once

#include "vorpane/configkey.h"
#include "vorpane/export.h"

namespace Vorpane {

class VORPANE_API Core {
public:
    virtual ~Core();

    /// Starts the core with its settings; false when it could not start (the core then does nothing).
    virtual bool Init() = 0;
    /// Once per frame, from Game::Loop.
    virtual void Loop() = 0;
    /// Stops the core; Init afterwards restarts it with the settings as they are then.
    virtual void Quit() = 0;

    /// The core's settings, by key; what each core reads is given with the core.
    Config::Base::Section settings;
};

} // namespace Vorpane
