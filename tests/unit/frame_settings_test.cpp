// The settings read per object and per particle are taken once a frame while Game_Loop runs one,
// and read as stored everywhere else.
#include <gtest/gtest.h>

#include <vector>

#include "game/frame_settings.h"
#include "game/vexa.h"
#include "plugins/testpak/fixture.h"

namespace {

class FrameSettings : public testpak::GameTest {};

TEST_F(FrameSettings, HeldForTheFrameAndLiveOutsideIt) {
    config["splash"].AssignNumber(2);
    config["grid_mode"].AssignNumber(1);
    EXPECT_EQ(Frame_Splash_Level(), 2);
    {
        Frame_Settings_Hold frame;
        config["splash"].AssignNumber(0);
        config["grid_mode"].AssignNumber(0);
        EXPECT_EQ(Frame_Splash_Level(), 2);
        EXPECT_EQ(Frame_Grid_Mode(), 1);
        {
            // A hold inside the frame neither takes new values nor lets the frame's go.
            Frame_Settings_Hold inner;
            EXPECT_EQ(Frame_Splash_Level(), 2);
        }
        EXPECT_EQ(Frame_Splash_Level(), 2);
        EXPECT_EQ(Frame_Grid_Mode(), 1);
    }
    EXPECT_EQ(Frame_Splash_Level(), 0);
    EXPECT_EQ(Frame_Grid_Mode(), 0);
}

// The mode changes the setting in its main: the change counts from the next frame, and once the
// game has ended inside a frame, the stored value is read again.
TEST_F(FrameSettings, AChangeDuringAFrameCountsFromTheNext) {
    static std::vector<double> seen;
    seen.clear();
    config["splash"].AssignNumber(2);
    ctl->onMain = [](testpak::mode&) {
        seen.push_back(Frame_Splash_Level());
        config["splash"].AssignNumber(seen.size() == 1 ? 1 : 0);
    };
    Frame();
    EXPECT_EQ(Frame_Splash_Level(), 1) << "the frame's value outlived the frame";
    Frame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 2);
    EXPECT_EQ(seen[1], 1);

    ctl->onMain = [](testpak::mode&) {
        config["splash"].AssignNumber(1);
        Game_Over();
    };
    Frame();
    EXPECT_FALSE(in_game);
    EXPECT_EQ(Frame_Splash_Level(), 1) << "a frame that ended the game kept its values";
}

} // namespace
