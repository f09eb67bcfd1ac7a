// When the core's own drawing may call GL, and the texture targets it turns off.
#include "game/gl_state.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>

#include "vorpane/backends.h"

namespace {

constexpr GLenum texture_rectangle = 0x84F5;

// Whether the current context knows rectangle textures; asked once per context, since
// disabling an unknown target would leave an error for the next caller of glGetError.
bool Has_Rectangle_Textures() {
    static unsigned asked = 0;
    static bool known = false;
    const unsigned now = GL_Context();
    if (now != asked) {
        asked = now;
        int major = 0, minor = 0;
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) major = minor = 0;
        known = major > 3 || (major == 3 && minor >= 1) || SDL_GL_ExtensionSupported("GL_ARB_texture_rectangle") ||
                SDL_GL_ExtensionSupported("GL_EXT_texture_rectangle") ||
                SDL_GL_ExtensionSupported("GL_NV_texture_rectangle");
    }
    return known;
}

} // namespace

unsigned GL_Context() {
    // The engine's number alone would also count a context its core made current on another
    // thread, or one taken away without the core's knowing.
    return SDL_GL_GetCurrentContext() ? Vorpane::Backends::OpenGLContextId() : 0;
}

void GL_Untextured() {
    glDisable(GL_TEXTURE_2D);
    if (Has_Rectangle_Textures()) glDisable(texture_rectangle);
}
