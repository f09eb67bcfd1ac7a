// The glow pass's support tests, without a display: whole-word extension names, the major
// number of a version text, and a start on a video core that has no GL.
#include <gtest/gtest.h>

#include <memory>

#include "game/effects.h"
#include "game/effects_local.h"
#include "game/state.h"
#include "support/recording.h"
#include "support/reports.h"
#include "vorpane/backends.h"

namespace {

TEST(GlowSupport, ExtensionNamesCountAsWholeWordsOnly) {
    struct Case {
        const char* list;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_object", true},
        {"GL_EXT_framebuffer_object GL_ARB_shader_objects", "GL_EXT_framebuffer_object", true},
        {"GL_ARB_shader_objects GL_EXT_framebuffer_object", "GL_EXT_framebuffer_object", true},
        {"GL_A GL_EXT_framebuffer_object GL_B", "GL_EXT_framebuffer_object", true},
        // Only as the start of a longer name, or the end of one
        {"GL_EXT_framebuffer_objects", "GL_EXT_framebuffer_object", false},
        {"GL_EXT_framebuffer_object_x GL_B", "GL_EXT_framebuffer_object", false},
        {"XGL_EXT_framebuffer_object", "GL_EXT_framebuffer_object", false},
        // A near miss first, the real one later: the search goes on
        {"GL_EXT_framebuffer_objectX GL_EXT_framebuffer_object", "GL_EXT_framebuffer_object", true},
        {"GL_EXT_framebuffer_blit GL_EXT_framebuffer_multisample", "GL_EXT_framebuffer_object", false},
        {"", "GL_EXT_framebuffer_object", false},
        {nullptr, "GL_EXT_framebuffer_object", false},
        // Names that can never be one word
        {"GL_A GL_B", "GL_A GL_B", false},
        {"GL_A GL_B", "", false},
        {"GL_A GL_B", " ", false},
        {"GL_A GL_B", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list \"" << (c.list ? c.list : "(null)") << "\" name \""
                                        << (c.name ? c.name : "(null)") << "\"");
        EXPECT_EQ(Effects_ListHas(c.list, c.name), c.found);
    }
}

TEST(GlowSupport, MajorVersionIsTheNumberBeforeTheFirstDot) {
    struct Case {
        const char* text;
        unsigned major;
    };
    const Case cases[] = {
        {"1.5.0", 1},
        {"1.5 Mesa 22.3.6", 1},
        {"2.1.2", 2},
        {"3.3.0", 3},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4},
        {"12.0", 12},
        {"99999999.1", 65535},
        {"", 0},
        {"OpenGL ES 3.2", 0},
        {"-3.0", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(Effects_MajorVersion(c.text), c.major);
    }
}

// With no GL context there is nothing to build the pass on: the player's choice stays for the
// next window, and nothing claims that the graphics card lacks anything.
TEST(GlowSupport, AVideoCoreWithoutGLKeepsTheSettingAndSaysNothing) {
    struct Case {
        const char* what;
        Vorpane::Video::Base::Core* (*make)();
    };
    const Case cases[] = {
        {"recording", [] { return static_cast<Vorpane::Video::Base::Core*>(new testkit::RecordingVideo); }},
        {"null", Vorpane::Backends::NewNullVideo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Vorpane::Video::Base::Core> video(c.make());
        video->settings["width"].AssignNumber(640);
        video->settings["height"].AssignNumber(480);
        testkit::EngineSwap swap(video.get(), nullptr, nullptr, nullptr);
        config["glow"].AssignNumber(1);
        testkit::ReportCapture reports;
        Effects_Init();
        Effects_Begin();
        Effects_End();
        Effects_Quit();
        EXPECT_TRUE(reports.lines.empty()) << reports.lines.front();
        EXPECT_EQ(config["glow"].ToNumber(), 1);
        EXPECT_FALSE(Effects_Ready());
        EXPECT_FALSE(Effects_Active());
        config.erase("glow");
    }
}

} // namespace
