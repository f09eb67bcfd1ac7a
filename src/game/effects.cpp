// The glow pass: the frame is drawn into a texture and blurred across into a second one; one more
// pass blurs that down and puts the sharp frame with the halo added on top onto the window. On a
// GL 3 driver the pass across works out eight neighbouring pixels per fragment, which share their
// reads, into the layers of an array target.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/effects.h"
#include "game/effects_local.h"
#include "game/error.h"
#include "game/gl_state.h"
#include "game/state.h"
#include "game/util.h"

// The shader and framebuffer entry points, fetched at run time. They keep their GL names inside
// a namespace of their own: a global data symbol named like a GL function clashes with libGL's.
namespace fx {
namespace {
PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers = nullptr;
PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DPROC glFramebufferTexture2D = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus = nullptr;
PFNGLCREATEPROGRAMPROC glCreateProgram = nullptr;
PFNGLCREATESHADERPROC glCreateShader = nullptr;
PFNGLDELETEPROGRAMPROC glDeleteProgram = nullptr;
PFNGLDELETESHADERPROC glDeleteShader = nullptr;
PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog = nullptr;
PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog = nullptr;
PFNGLGETPROGRAMIVPROC glGetProgramiv = nullptr;
PFNGLGETSHADERIVPROC glGetShaderiv = nullptr;
PFNGLLINKPROGRAMPROC glLinkProgram = nullptr;
PFNGLUSEPROGRAMPROC glUseProgram = nullptr;
PFNGLSHADERSOURCEPROC glShaderSource = nullptr;
PFNGLCOMPILESHADERPROC glCompileShader = nullptr;
PFNGLATTACHSHADERPROC glAttachShader = nullptr;
PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation = nullptr;
PFNGLACTIVETEXTUREPROC glActiveTexture = nullptr;
PFNGLUNIFORM1IPROC glUniform1i = nullptr;
// Optional: with sampler objects the texel-centre reads go through nearest filtering.
PFNGLGENSAMPLERSPROC glGenSamplers = nullptr;
PFNGLDELETESAMPLERSPROC glDeleteSamplers = nullptr;
PFNGLBINDSAMPLERPROC glBindSampler = nullptr;
PFNGLSAMPLERPARAMETERIPROC glSamplerParameteri = nullptr;
// Optional (GL 3): the layered target of the split pass across.
PFNGLFRAMEBUFFERTEXTURELAYERPROC glFramebufferTextureLayer = nullptr;
PFNGLDRAWBUFFERSPROC glDrawBuffers = nullptr;
PFNGLTEXIMAGE3DPROC glTexImage3D = nullptr;
} // namespace
} // namespace fx

namespace {

const char* const effects_source = "../src/game/effects";
const char* const init_function = "void Effects_Init()";
// Lines named in the reports: fixed, so that logs read the same from one build to the next.
constexpr int line_no_fbo = 31;
constexpr int line_old_gl = 38;
constexpr int line_entry_point = 44;
constexpr int line_gl_error = 98;
constexpr int line_not_built = 112;
constexpr int line_begin_twice = 131;
constexpr int line_end_early = 146;

// glGetError is polled in loops; a lost context may keep answering, so the loops are bounded.
constexpr int max_error_polls = 64;

GLuint glow_fbo = 0;
GLuint scene_texture = 0; // the frame as drawn
GLuint hblur_texture = 0; // the frame blurred across
GLuint shader_program_hblur = 0;
GLuint shader_program_vblur = 0; // blurs hblur_texture down and adds it to the frame
// The same for a window no longer the size of the targets, where whole-texel reads do not hold.
GLuint shader_program_vblur_any = 0;
GLuint fragment_shader_hblur = 0;
GLuint fragment_shader_vblur = 0;
GLuint fragment_shader_vblur_any = 0;
GLuint vertex_shader = 0;
GLuint texel_sampler = 0; // nearest filtering for reads at texel centres; 0 without sampler objects
// The split pass across: layer i of split_texture holds columns i, i + split_lanes, ... of the
// frame blurred across, each fragment of the pass writing one column into every layer.
constexpr int split_lanes = 8;
GLuint split_fbo = 0;
GLuint split_texture = 0;
GLuint shader_program_split_across = 0;
GLuint shader_program_split_down = 0;
GLuint fragment_shader_split_across = 0;
GLuint fragment_shader_split_down = 0;
int split_w = 0; // columns a layer holds
bool split_ready = false;
bool effects_ready = false;
bool effects_active = false;

int target_w = 0; // size of the two textures: the window's at the last Effects_Init
int target_h = 0;
unsigned names_context = 0;             // the engine's context that made the names above
GLint saved_viewport[4] = {0, 0, 0, 0}; // the window's viewport, put back after the offscreen frame
GLint hblur_filter = GL_LINEAR;         // the filtering hblur_texture was last given

bool Glow_On() { return config["glow"].ToNumber() != 0; }

void Turn_Off(int line, const std::string& message) {
    Error_Report(effects_source, init_function, line, message);
    config["glow"].AssignNumber(0);
}

// The sampler of the sharp frame read at the pixel's own texel, on texture unit 1: the centre
// tap of the pass across, and the frame under the halo in the pass down.
const char* const scene_sampler = "p";

// One texture read of the blur: where, in texels from the pixel's centre, and how much it adds.
struct Fetch_Tap {
    double offset;
    double weight;
};

// The blur's taps as weights on whole texels of a target that many texels along the blur. Each
// tap falls at a fixed fraction between two texels, the same for every pixel when the target
// fills the viewport, so the nine linear-filtered taps come down to fixed weights on a run of
// neighbouring texels, which plain texel reads sum to the same halo: on a software rasteriser a
// filtered read costs about four plain ones. Offsets go outward from the centre on both sides
// alike, so the halo stays symmetric.
std::vector<Fetch_Tap> Texel_Taps(int texels) {
    const int half = GLOW_TAPS / 2;
    const double step = static_cast<double>(texels) * glow_step;
    const int reach = static_cast<int>(std::ceil(half * step)) + 1;
    std::vector<double> on(static_cast<size_t>(2 * reach + 1), 0.0); // weight per texel, -reach..reach
    for (int i = 0; i < GLOW_TAPS; ++i) {
        const double at = (i - half) * step;
        double whole = std::floor(at);
        double part = at - whole;
        // A tap that sits on a texel reads that texel alone, whatever the rounding above said.
        if (part < 1e-9) part = 0;
        if (part > 1 - 1e-9) {
            whole += 1;
            part = 0;
        }
        const int j = static_cast<int>(whole) + reach;
        on[static_cast<size_t>(j)] += glow_weights[i] * (1 - part);
        if (part > 0) on[static_cast<size_t>(j + 1)] += glow_weights[i] * part;
    }
    std::vector<Fetch_Tap> taps{{0.0, on[static_cast<size_t>(reach)]}};
    for (int k = 1; k <= reach; ++k) {
        for (int side : {k, -k}) {
            const double weight = on[static_cast<size_t>(side + reach)];
            if (weight > 0) taps.push_back({static_cast<double>(side), weight});
        }
    }
    return taps;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string s = text;
    // GLSL 1.10 wants a float literal to look like one.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// The blur as GLSL, one line per read. With texels 0 the taps are read one by one at their own
// offsets through linear filtering, right for any viewport; otherwise they are read as whole
// texels (nearest filtering) of a target that many texels along the blur and filling the
// viewport. The vertical blur also composes: the sharp frame with the halo added as line
// art is (SRC_ALPHA, ONE) blending.
std::string Blur_Shader(const std::string& sampler, bool across, int texels) {
    std::string text = "uniform sampler2D " + sampler + ";\nvarying vec2 a;\n";
    text += "uniform sampler2D " + std::string(scene_sampler) + ";\n";
    text += "void main() {\n    vec4 sum = vec4(0.0);\n";
    std::vector<Fetch_Tap> taps;
    if (texels > 0) {
        for (const Fetch_Tap& t : Texel_Taps(texels)) taps.push_back({t.offset / texels, t.weight});
    } else {
        for (int i = 0; i < GLOW_TAPS; ++i) taps.push_back({(i - GLOW_TAPS / 2) * double(glow_step), glow_weights[i]});
    }
    for (const Fetch_Tap& t : taps) {
        const std::string offset = Number(t.offset);
        std::string at = across ? "vec2(a.x + " + offset + ", a.y)" : "vec2(a.x, a.y + " + offset + ")";
        // Across, the centre tap reads the frame through the texel-centre unit.
        const std::string& from = across && t.offset == 0 ? std::string(scene_sampler) : sampler;
        if (t.offset == 0) at = "a";
        text += "    sum += " + Number(t.weight) + " * texture2D(" + from + ", " + at + ");\n";
    }
    if (across) {
        text += "    gl_FragColor = sum;\n}\n";
    } else {
        text += "    vec4 scene = texture2D(" + std::string(scene_sampler) + ", a);\n";
        text += "    gl_FragColor = vec4(scene.rgb + sum.rgb * sum.a, scene.a + sum.a * sum.a);\n}\n";
    }
    return text;
}

// Whole-texel reads go through textureOffset from bases 16 texels apart, so that every offset
// stays within -8..7, the range every GL 3 driver takes; the bases' own coordinates are shared
// by all of their reads. Gives the base of a texel that many texels from the fragment's own.
int Offset_Base(int texels) { return static_cast<int>(std::floor((texels + 8) / 16.0)); }

int Reach(const std::vector<Fetch_Tap>& taps) {
    int reach = 0;
    for (const Fetch_Tap& t : taps) reach = std::max(reach, static_cast<int>(std::abs(t.offset)));
    return reach;
}

// The pass across, split: the fragment in column j of a target w / split_lanes wide works out
// pixels j * split_lanes + i of the frame and writes pixel i into layer i. Neighbouring pixels
// read mostly the same texels, so each is read once for all of them; every pixel is the same
// weighted sum of whole texels as in the plain pass across.
std::string Split_Across_Shader(int w, int h) {
    const std::vector<Fetch_Tap> taps = Texel_Taps(w);
    const int reach = Reach(taps);
    const int first = Offset_Base(-reach), last = Offset_Base(split_lanes - 1 + reach);
    std::string text = "#version 130\nuniform sampler2D " + std::string(scene_sampler) + ";\nvoid main() {\n";
    text += "    float x = floor(gl_FragCoord.x) * " + Number(split_lanes) + ";\n";
    text += "    float v = gl_FragCoord.y / " + Number(h) + ";\n";
    for (int b = first; b <= last; ++b)
        text += "    vec2 b" + std::to_string(b - first) + " = vec2((x + " + Number(16 * b + 0.5) + ") / " + Number(w) +
                ", v);\n";
    // Texel t is the one reach texels left of the fragment's first pixel, plus t.
    for (int t = 0; t < split_lanes + 2 * reach; ++t) {
        const int k = t - reach, b = Offset_Base(k);
        text += "    vec4 t" + std::to_string(t) + " = textureOffset(" + scene_sampler + ", b" +
                std::to_string(b - first) + ", ivec2(" + std::to_string(k - 16 * b) + ", 0));\n";
    }
    for (int i = 0; i < split_lanes; ++i) {
        text += "    gl_FragData[" + std::to_string(i) + "] = ";
        for (size_t n = 0; n < taps.size(); ++n) {
            const int t = i + reach + static_cast<int>(taps[n].offset);
            text += (n ? " + " : "") + Number(taps[n].weight) + " * t" + std::to_string(t);
        }
        text += ";\n";
    }
    return text + "}\n";
}

// The pass down after the split pass across: the pixel's column is read from its layer, with
// the same whole-texel taps and the same composition as the plain pass down.
std::string Split_Down_Shader(int w, int h) {
    const std::vector<Fetch_Tap> taps = Texel_Taps(h);
    const int reach = Reach(taps);
    const int first = Offset_Base(-reach), last = Offset_Base(reach);
    std::string text = "#version 130\nuniform sampler2DArray w;\nuniform sampler2D " + std::string(scene_sampler) +
                       ";\nvoid main() {\n";
    text += "    float x = floor(gl_FragCoord.x);\n";
    text += "    float column = floor(x * " + Number(1.0 / split_lanes) + ");\n";
    text += "    float u = (column + 0.5) / " + Number(split_w) + ";\n";
    text += "    float layer = x - column * " + Number(split_lanes) + ";\n";
    text += "    float v = gl_FragCoord.y / " + Number(h) + ";\n";
    for (int b = first; b <= last; ++b) {
        const std::string row = b == 0 ? "v" : "v + " + Number(16.0 * b / h);
        text += "    vec3 b" + std::to_string(b - first) + " = vec3(u, " + row + ", layer);\n";
    }
    text += "    vec4 sum = vec4(0.0);\n";
    for (const Fetch_Tap& t : taps) {
        const int k = static_cast<int>(t.offset), b = Offset_Base(k);
        text += "    sum += " + Number(t.weight) + " * textureOffset(w, b" + std::to_string(b - first) + ", ivec2(0, " +
                std::to_string(k - 16 * b) + "));\n";
    }
    text +=
        "    vec4 scene = texture(" + std::string(scene_sampler) + ", vec2(gl_FragCoord.x / " + Number(w) + ", v));\n";
    text += "    gl_FragColor = vec4(scene.rgb + sum.rgb * sum.a, scene.a + sum.a * sum.a);\n}\n";
    return text;
}

// The quad's corners arrive as clip coordinates; "a" is the texture coordinate of the same point.
const char* const vertex_text = "varying vec2 a;\n"
                                "void main() {\n"
                                "    gl_Position = vec4(gl_Vertex.xy, -1.0, 1.0);\n"
                                "    a = gl_Vertex.xy * 0.5 + 0.5;\n"
                                "}\n";

template <typename T>
bool Fetch(T& slot, const char* name) {
    slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    return slot != nullptr;
}

// The names of the unsuffixed framebuffer functions exist from GL 3.0 or with the ARB extension;
// older drivers have only the EXT ones, which take the same arguments. Gives the name that failed.
const char* Fetch_Entry_Points(bool core_framebuffers) {
    const bool c = core_framebuffers;
    if (!Fetch(fx::glGenFramebuffers, c ? "glGenFramebuffers" : "glGenFramebuffersEXT")) return "glGenFramebuffers";
    if (!Fetch(fx::glDeleteFramebuffers, c ? "glDeleteFramebuffers" : "glDeleteFramebuffersEXT"))
        return "glDeleteFramebuffers";
    if (!Fetch(fx::glBindFramebuffer, c ? "glBindFramebuffer" : "glBindFramebufferEXT")) return "glBindFramebuffer";
    if (!Fetch(fx::glFramebufferTexture2D, c ? "glFramebufferTexture2D" : "glFramebufferTexture2DEXT"))
        return "glFramebufferTexture2D";
    if (!Fetch(fx::glCheckFramebufferStatus, c ? "glCheckFramebufferStatus" : "glCheckFramebufferStatusEXT"))
        return "glCheckFramebufferStatus";
    if (!Fetch(fx::glCreateProgram, "glCreateProgram")) return "glCreateProgram";
    if (!Fetch(fx::glCreateShader, "glCreateShader")) return "glCreateShader";
    if (!Fetch(fx::glDeleteProgram, "glDeleteProgram")) return "glDeleteProgram";
    if (!Fetch(fx::glDeleteShader, "glDeleteShader")) return "glDeleteShader";
    if (!Fetch(fx::glGetProgramInfoLog, "glGetProgramInfoLog")) return "glGetProgramInfoLog";
    if (!Fetch(fx::glGetShaderInfoLog, "glGetShaderInfoLog")) return "glGetShaderInfoLog";
    if (!Fetch(fx::glGetProgramiv, "glGetProgramiv")) return "glGetProgramiv";
    if (!Fetch(fx::glGetShaderiv, "glGetShaderiv")) return "glGetShaderiv";
    if (!Fetch(fx::glLinkProgram, "glLinkProgram")) return "glLinkProgram";
    if (!Fetch(fx::glUseProgram, "glUseProgram")) return "glUseProgram";
    if (!Fetch(fx::glShaderSource, "glShaderSource")) return "glShaderSource";
    if (!Fetch(fx::glCompileShader, "glCompileShader")) return "glCompileShader";
    if (!Fetch(fx::glAttachShader, "glAttachShader")) return "glAttachShader";
    if (!Fetch(fx::glGetUniformLocation, "glGetUniformLocation")) return "glGetUniformLocation";
    if (!Fetch(fx::glActiveTexture, "glActiveTexture")) return "glActiveTexture";
    if (!Fetch(fx::glUniform1i, "glUniform1i")) return "glUniform1i";
    return nullptr;
}

// Every pass draws into one texture and samples others, never the one it draws into: the
// framebuffer holds only the target of the moment.
void Target(GLuint texture) {
    fx::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

GLuint Make_Target(int w, int h) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return texture;
}

GLuint Make_Shader(GLenum kind, const char* text) {
    GLuint shader = fx::glCreateShader(kind);
    fx::glShaderSource(shader, 1, &text, nullptr);
    fx::glCompileShader(shader);
    return shader;
}

// The first sampler reads unit 0 and the second one unit 1; either may be null.
GLuint Make_Program(GLuint fragment, const char* sampler, const char* second_sampler) {
    GLuint program = fx::glCreateProgram();
    fx::glAttachShader(program, fragment);
    fx::glAttachShader(program, vertex_shader);
    fx::glLinkProgram(program);
    GLint linked = GL_FALSE;
    fx::glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        // The sampler reads texture unit 0 for good; a program keeps its uniforms.
        fx::glUseProgram(program);
        if (sampler) fx::glUniform1i(fx::glGetUniformLocation(program, sampler), 0);
        if (second_sampler) fx::glUniform1i(fx::glGetUniformLocation(program, second_sampler), 1);
        fx::glUseProgram(0);
    }
    return program;
}

bool Linked(GLuint program) {
    GLint linked = GL_FALSE;
    fx::glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

void Write_Log(const char* label, GLuint object, bool program) {
    char log[1024];
    GLsizei length = 0;
    log[0] = '\0';
    if (program)
        fx::glGetProgramInfoLog(object, sizeof log, &length, log);
    else
        fx::glGetShaderInfoLog(object, sizeof log, &length, log);
    if (length < 0 || length >= static_cast<GLsizei>(sizeof log)) length = 0;
    log[length] = '\0';
    std::fprintf(stderr, "%s\n%s\n", label, log);
}

void Release_Split() {
    if (names_context == GL_Context()) {
        if (split_fbo != 0) fx::glDeleteFramebuffers(1, &split_fbo);
        if (split_texture != 0) glDeleteTextures(1, &split_texture);
        if (fx::glDeleteProgram) {
            fx::glDeleteProgram(shader_program_split_across);
            fx::glDeleteProgram(shader_program_split_down);
            fx::glDeleteShader(fragment_shader_split_across);
            fx::glDeleteShader(fragment_shader_split_down);
        }
    }
    split_fbo = split_texture = 0;
    shader_program_split_across = shader_program_split_down = 0;
    fragment_shader_split_across = fragment_shader_split_down = 0;
    split_ready = false;
}

void Release() {
    // After a video restart the numbers may name another context's objects (the sprites' own
    // textures): only the context that made them deletes them; with it gone they are gone.
    const bool own = names_context == GL_Context();
    if (own && glow_fbo != 0) fx::glDeleteFramebuffers(1, &glow_fbo);
    if (own && texel_sampler != 0) fx::glDeleteSamplers(1, &texel_sampler);
    texel_sampler = 0;
    GLuint textures[2] = {scene_texture, hblur_texture};
    if (own) glDeleteTextures(2, textures);
    Release_Split();
    // Deleting 0 is ignored by GL, so a half-built set goes the same way as a whole one.
    if (own && fx::glDeleteProgram) {
        fx::glDeleteProgram(shader_program_hblur);
        fx::glDeleteProgram(shader_program_vblur);
        fx::glDeleteProgram(shader_program_vblur_any);
        fx::glDeleteShader(fragment_shader_hblur);
        fx::glDeleteShader(fragment_shader_vblur);
        fx::glDeleteShader(fragment_shader_vblur_any);
        fx::glDeleteShader(vertex_shader);
    }
    glow_fbo = scene_texture = hblur_texture = 0;
    shader_program_hblur = shader_program_vblur = shader_program_vblur_any = 0;
    fragment_shader_hblur = fragment_shader_vblur = fragment_shader_vblur_any = vertex_shader = 0;
    effects_ready = false;
}

// The split pass across wants GL 3: array textures, layered targets, eight draw buffers and GLSL
// 1.30. Without them, or where they do not build, the plain pass across serves; the caller then
// releases what was made. Needs the plain pass's targets and vertex shader.
bool Start_Split(uint16_t major) {
    if (major < 3 || !Fetch(fx::glFramebufferTextureLayer, "glFramebufferTextureLayer") ||
        !Fetch(fx::glDrawBuffers, "glDrawBuffers") || !Fetch(fx::glTexImage3D, "glTexImage3D"))
        return false;
    GLint buffers = 0, attachments = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &buffers);
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
    if (buffers < split_lanes || attachments < split_lanes) return false;

    split_w = (target_w + split_lanes - 1) / split_lanes;
    GLint old_texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &old_texture);
    glGenTextures(1, &split_texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, split_texture);
    fx::glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, split_w, target_h, split_lanes, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D_ARRAY, static_cast<GLuint>(old_texture));

    fx::glGenFramebuffers(1, &split_fbo);
    fx::glBindFramebuffer(GL_FRAMEBUFFER, split_fbo);
    GLenum layers[split_lanes];
    for (int i = 0; i < split_lanes; ++i) {
        layers[i] = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
        fx::glFramebufferTextureLayer(GL_FRAMEBUFFER, layers[i], split_texture, 0, i);
    }
    fx::glDrawBuffers(split_lanes, layers);
    const bool complete = fx::glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    fx::glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const std::string across_text = Split_Across_Shader(target_w, target_h);
    const std::string down_text = Split_Down_Shader(target_w, target_h);
    fragment_shader_split_across = Make_Shader(GL_FRAGMENT_SHADER, across_text.c_str());
    fragment_shader_split_down = Make_Shader(GL_FRAGMENT_SHADER, down_text.c_str());
    shader_program_split_across = Make_Program(fragment_shader_split_across, nullptr, scene_sampler);
    shader_program_split_down = Make_Program(fragment_shader_split_down, "w", scene_sampler);
    Write_Log("fragment_shader_split_across:", fragment_shader_split_across, false);
    Write_Log("fragment_shader_split_down:", fragment_shader_split_down, false);
    // A driver that refused any of it leaves an error; it is no fault of the glow's.
    bool clean = true;
    for (int i = 0; i < max_error_polls && glGetError() != GL_NO_ERROR; ++i) clean = false;
    return clean && complete && Linked(shader_program_split_across) && Linked(shader_program_split_down);
}

// Covers the whole viewport whatever the matrices hold: the passes' vertex shader takes the
// corners as clip coordinates.
void Clip_Quad() {
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
}

// The plain pass across draws into a target of its own, made when first needed: while the split
// pass serves, the game never needs it, and a driver's fresh texture costs memory untouched.
GLuint Across_Target() {
    if (hblur_texture == 0) {
        hblur_texture = Make_Target(target_w, target_h);
        hblur_filter = GL_LINEAR;
    }
    return hblur_texture;
}

// The second pass reads the first one's target as whole texels through nearest filtering, and
// between texels through linear filtering when the window no longer fits the targets.
void Filter_Across_Target(GLint mode) {
    if (mode == hblur_filter) return;
    glBindTexture(GL_TEXTURE_2D, hblur_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
    hblur_filter = mode;
}

void Back_To_Window() {
    fx::glUseProgram(0);
    fx::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(saved_viewport[0], saved_viewport[1], saved_viewport[2], saved_viewport[3]);
}

} // namespace

bool Effects_ListHas(const char* list, const char* name) {
    if (!list || !name || name[0] == '\0' || std::strchr(name, ' ')) return false;
    const size_t n = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        bool starts = at == list || at[-1] == ' ';
        bool ends = at[n] == ' ' || at[n] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

uint16_t Effects_MajorVersion(const char* version) {
    if (!version) return 0;
    unsigned major = 0;
    for (const char* c = version; *c >= '0' && *c <= '9'; ++c) {
        major = major * 10 + static_cast<unsigned>(*c - '0');
        if (major > 65535) major = 65535;
    }
    return static_cast<uint16_t>(major);
}

bool isExtensionSupported(const char* name) {
    if (!name || name[0] == '\0' || std::strchr(name, ' ')) return false;
    return Effects_ListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

bool Effects_Ready() { return effects_ready; }
bool Effects_Active() { return effects_active; }

void Effects_Init() {
    if (!Glow_On()) return;
    // A second start without a stop rebuilds for the window as it is now, leaking nothing.
    if (effects_ready) Effects_Quit();
    // Without a context (a recording or null video core) there is nothing to build on; the
    // setting stays for the next window.
    if (!GL_Context()) return;

    if (!isExtensionSupported("GL_EXT_framebuffer_object")) {
        Turn_Off(line_no_fbo, "GPU does not support framebuffer objects, which are required for glow effects.");
        return;
    }
    const uint16_t major = Effects_MajorVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (major < 2) {
        Turn_Off(line_old_gl, "GPU does not support OpenGL >= 2.0, which is required for glow effects.");
        return;
    }
    // SDL answers with an address even for names the driver lacks; the version and extension
    // tests above are what vouch for them.
    bool core_framebuffers = major >= 3 || isExtensionSupported("GL_ARB_framebuffer_object");
    if (const char* missing = Fetch_Entry_Points(core_framebuffers)) {
        Turn_Off(line_entry_point,
                 std::string("GPU does not provide ") + missing + ", which is required for glow effects.");
        return;
    }

    for (int i = 0; i < max_error_polls && glGetError() != GL_NO_ERROR; ++i) {
    }

    target_w = to_int(game.videoCore->settings["width"].ToNumber());
    target_h = to_int(game.videoCore->settings["height"].ToNumber());
    GLint old_texture = 0;
    GLfloat old_clear[4] = {0, 0, 0, 1};
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &old_texture);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, old_clear);

    names_context = GL_Context();
    hblur_filter = GL_LINEAR;
    scene_texture = Make_Target(target_w, target_h);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(old_texture));

    // The frame's target starts black, so nothing left in fresh video memory can ever show; the
    // blurred targets are drawn whole before anything reads them.
    fx::glGenFramebuffers(1, &glow_fbo);
    fx::glBindFramebuffer(GL_FRAMEBUFFER, glow_fbo);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClearColor(0, 0, 0, 1);
    Target(scene_texture);
    const bool complete = fx::glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) glClear(GL_COLOR_BUFFER_BIT);
    fx::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(old_clear[0], old_clear[1], old_clear[2], old_clear[3]);

    // The plain pass across keeps its nine filtered reads, for drivers without the split pass
    // and for a window no longer the size of the targets.
    const std::string hblur_text = Blur_Shader("q", true, 0);
    const std::string vblur_text = Blur_Shader("w", false, target_h);
    const std::string vblur_any_text = Blur_Shader("w", false, 0);
    fragment_shader_hblur = Make_Shader(GL_FRAGMENT_SHADER, hblur_text.c_str());
    fragment_shader_vblur = Make_Shader(GL_FRAGMENT_SHADER, vblur_text.c_str());
    fragment_shader_vblur_any = Make_Shader(GL_FRAGMENT_SHADER, vblur_any_text.c_str());
    vertex_shader = Make_Shader(GL_VERTEX_SHADER, vertex_text);
    shader_program_hblur = Make_Program(fragment_shader_hblur, "q", scene_sampler);
    shader_program_vblur = Make_Program(fragment_shader_vblur, "w", scene_sampler);
    shader_program_vblur_any = Make_Program(fragment_shader_vblur_any, "w", scene_sampler);

    for (int i = 0; i < max_error_polls; ++i) {
        GLenum code = glGetError();
        if (code == GL_NO_ERROR) break;
        Error_Report(effects_source, init_function, line_gl_error, "GL Error during init: " + std::to_string(code));
    }

    Write_Log("shader_program_hblur:", shader_program_hblur, true);
    Write_Log("shader_program_vblur:", shader_program_vblur, true);
    Write_Log("fragment_shader_hblur:", fragment_shader_hblur, false);
    Write_Log("fragment_shader_vblur:", fragment_shader_vblur, false);
    Write_Log("fragment_shader_vblur_any:", fragment_shader_vblur_any, false);
    Write_Log("vertex_shader:", vertex_shader, false);

    // Without a complete target or working shaders the pass would put a black or a white
    // screen on the window every frame; the game is better off without the glow.
    if (!complete || !Linked(shader_program_hblur) || !Linked(shader_program_vblur) ||
        !Linked(shader_program_vblur_any)) {
        Release();
        Turn_Off(line_not_built, complete ? "GPU could not build the glow shaders; glow effects are turned off."
                                          : "GPU cannot draw into the glow textures; glow effects are turned off.");
        return;
    }

    if (isExtensionSupported("GL_ARB_sampler_objects") && Fetch(fx::glGenSamplers, "glGenSamplers") &&
        Fetch(fx::glDeleteSamplers, "glDeleteSamplers") && Fetch(fx::glBindSampler, "glBindSampler") &&
        Fetch(fx::glSamplerParameteri, "glSamplerParameteri")) {
        fx::glGenSamplers(1, &texel_sampler);
        fx::glSamplerParameteri(texel_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        fx::glSamplerParameteri(texel_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        fx::glSamplerParameteri(texel_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        fx::glSamplerParameteri(texel_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    split_ready = Start_Split(major);
    if (!split_ready) Release_Split();

    effects_ready = true;
    effects_active = false;
}

void Effects_Begin() {
    if (!Glow_On() || !effects_ready) return;
    if (effects_active) {
        Error_Report(effects_source, "void Effects_Begin()", line_begin_twice,
                     "Attempt to call Effects_Begin() when effects already active!");
        return;
    }
    glGetIntegerv(GL_VIEWPORT, saved_viewport);
    fx::glBindFramebuffer(GL_FRAMEBUFFER, glow_fbo);
    Target(scene_texture);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // The targets keep the size of the last Effects_Init; the frame is fitted into them and
    // stretched back over the window when composed.
    glViewport(0, 0, target_w, target_h);
    effects_active = true;
}

void Effects_End() {
    if (!effects_ready) return;
    if (!effects_active) {
        if (Glow_On())
            Error_Report(effects_source, "void Effects_End()", line_end_early,
                         "Attempt to call Effects_End() when effects not yet active!");
        return;
    }
    // A frame that was opened is finished even if the glow was turned off meanwhile: else the
    // offscreen target would stay bound and the window would never change again.

    // The passes replace their target: blending onto last frame's halo would keep it forever.
    glDisable(GL_BLEND);

    // The frame is on both units: filtered for the taps between texels, at texel centres (which
    // linear filtering reads exactly too, only dearer) for the rest.
    fx::glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scene_texture);
    if (texel_sampler) fx::glBindSampler(1, texel_sampler);
    fx::glActiveTexture(GL_TEXTURE0);

    const bool fitted = saved_viewport[2] == target_w && saved_viewport[3] == target_h;
    // The split passes place pixels by their window position.
    if (split_ready && fitted && saved_viewport[0] == 0 && saved_viewport[1] == 0) {
        fx::glBindFramebuffer(GL_FRAMEBUFFER, split_fbo);
        glViewport(0, 0, split_w, target_h);
        fx::glUseProgram(shader_program_split_across);
        Clip_Quad();
        Back_To_Window();
        fx::glUseProgram(shader_program_split_down);
        glBindTexture(GL_TEXTURE_2D_ARRAY, split_texture);
        Clip_Quad();
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    } else {
        Target(Across_Target());
        fx::glUseProgram(shader_program_hblur);
        glBindTexture(GL_TEXTURE_2D, scene_texture);
        Clip_Quad();

        Back_To_Window();

        Filter_Across_Target(fitted ? GL_NEAREST : GL_LINEAR);
        if (texel_sampler && !fitted) fx::glBindSampler(1, 0);
        fx::glUseProgram(fitted ? shader_program_vblur : shader_program_vblur_any);
        glBindTexture(GL_TEXTURE_2D, hblur_texture);
        Clip_Quad();
    }
    fx::glUseProgram(0);

    fx::glActiveTexture(GL_TEXTURE1);
    if (texel_sampler) fx::glBindSampler(1, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    fx::glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    game.videoCore->SetBlendMode(2);
    effects_active = false;
}

void Effects_Quit() {
    if (!effects_ready) return;
    // Stopped in the middle of a frame (a video restart): drawing goes back to the window, and
    // the frame stays marked active until the next Effects_Init.
    if (effects_active) Back_To_Window();
    Release();
}
