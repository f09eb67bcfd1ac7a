// The maze button as the core and the modes see it: a still sensor disc that hands every touch
// (but a wall's) to the mode's onButton. The kind itself is defined by the object plug-in that
// provides "button"; plug-ins other than that one keep pointers to it, read its fields, and end
// it through `dead` or Object_Delete, never calling its members.
#pragma once

#include <string>

#include "game/object.h"

namespace objects {

class button : public base {
public:
    button(float x, float y);
    ~button() override;
    /// Does nothing: the button never moves and keeps no age.
    void ai() override;
    void onDraw() override;
    /// Calls the mode's onButton for every touch but a wall's, when the other object is known.
    void onCollision(short category, base* other) override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    static std::string nname;                    ///< "Button"
    static Vorpane::Video::Base::Sprite* sprite; ///< "button.png", null until loaded
};

} // namespace objects
