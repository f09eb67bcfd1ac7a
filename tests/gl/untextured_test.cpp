// The core's untextured drawers on drivers with and without rectangle textures (the second forced
// through Mesa's overrides, in a child process: Mesa reads them once, when it loads): each draws,
// and leaves no GL error behind for the next caller of glGetError.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/grid_local.h"
#include "game/stars.h"
#include "game/vexa.h"
#include "support/child.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

constexpr int window_w = 680;
constexpr int window_h = 510;

// Set in the child's environment: "with" or "without", what the driver should offer.
const char* const child_variable = "PELLDRIFT_UNTEXTURED_CHILD";

struct Driver {
    const char* name;
    std::map<std::string, std::string> overrides; // what Mesa is told
    bool rectangles;                              // whether the driver then knows rectangle textures
};

const Driver drivers[] = {
    {"AsItIs", {}, true},
    // Mesa keeps the three names of rectangle textures in one switch: taking one away takes all.
    {"WithoutRectangleTextures",
     {{"MESA_GL_VERSION_OVERRIDE", "2.1"}, {"MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_rectangle"}},
     false},
};

void PrintTo(const Driver& d, std::ostream* os) { *os << d.name; }

class Untextured : public ::testing::TestWithParam<Driver> {};

TEST_P(Untextured, DrawersLeaveNoErrorBehind) {
    const Driver d = GetParam();
    std::map<std::string, std::string> env = d.overrides;
    env[child_variable] = d.rectangles ? "with" : "without";
    std::string output;
    EXPECT_EQ(testkit::Run_Self("UntexturedChild.Run", env, &output), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Mesa, Untextured, ::testing::ValuesIn(drivers),
                         [](const ::testing::TestParamInfo<Driver>& info) { return std::string(info.param.name); });

struct Drawer {
    const char* name;
    void (*draw)();
};

const Drawer drawers[] = {
    {"grid",
     [] {
         grid_w = window_w;
         grid_h = window_h;
         grid_color = 0x00FF00FFu;
         Grid_Init();
         Grid_Render();
     }},
    {"particles",
     [] {
         splash* p = Splash_Create(200.0, 200.0, 0xFF0000FFu);
         p->vx = p->vy = 0;
         p->tailX = 80;
         p->tailY = 0;
         p->life = 1000;
         Splash_Draw();
     }},
    {"stars",
     [] {
         Stars_Init();
         Stars_Draw();
     }},
};

// The child's side, in a process of its own with the overrides set.
void Child_Run() {
    const bool rectangles = std::string(std::getenv(child_variable)) == "with";
    std::unique_ptr<Vorpane::Video::Base::Core> core = testkit::New_GL_Window(window_w, window_h, "untextured test");
    ASSERT_TRUE(core->Init());
    testkit::EngineSwap swap(core.get(), nullptr, nullptr, nullptr);
    ASSERT_EQ(SDL_GL_ExtensionSupported("GL_ARB_texture_rectangle") == SDL_TRUE, rectangles)
        << "the driver's offer is not what the case is about";
    camera_rxmin = camera_rymin = 0;
    for (const Drawer& d : drawers) {
        SCOPED_TRACE(d.name);
        while (glGetError() != GL_NO_ERROR) {
        }
        core->Clear();
        core->SetBlendMode(2);
        d.draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        std::vector<unsigned char> shot = testkit::Shoot_Rgb(*core, window_w, window_h);
        size_t lit = 0;
        for (unsigned char v : shot) lit += v > 0;
        EXPECT_GT(lit, 0u) << "nothing drawn";
    }
    splash_list.clear();
    Stars_Quit();
    delete grid;
    grid = nullptr;
    core->Quit();
}

const bool child_registered = testkit::Register_Child(child_variable, "UntexturedChild", Child_Run, __FILE__, __LINE__);

} // namespace
