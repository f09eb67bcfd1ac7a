// The glow pass's support tests, without a display: whole-word extension names and the major
// number of a version text.
#include <gtest/gtest.h>

#include "game/effects_local.h"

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

} // namespace
