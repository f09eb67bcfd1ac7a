// The kinds' images on the real OpenGL core with the generated art: the ship and the bullet point
// the way they fly at every heading, and a sheet of every image of these kinds at 0, 45 and 90
// degrees is saved under the build folder (screenshots/kinds_core.png) to be looked at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "objects/bullet.h"
#include "objects/chasers.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/recording.h"
#include "support/reports.h"
#include "support/rgba.h"

namespace {

constexpr int W = 640, H = 480;

// Brightness-weighted centre of what is lit, relative to (ox, oy), in a picture of w by h pixels
// with `step` bytes a pixel.
bool Centroid(const unsigned char* px, int w, int h, int step, double ox, double oy, double& cx, double& cy) {
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * step;
            double v = p[0] + p[1] + p[2];
            if (step == 4) v *= p[3] / 255.0;
            if (v < 30) continue;
            sum += v;
            sx += v * (x + 0.5 - ox);
            sy += v * (y + 0.5 - oy);
        }
    if (sum <= 0) return false;
    cx = sx / sum;
    cy = sy / sum;
    return true;
}

// How well the drawn picture about (ox, oy) matches the file turned so that its up points along
// the clockwise screen angle `toward`: the normalised product of their brightness.
double Match(const std::vector<unsigned char>& px, double ox, double oy, const std::vector<uint8_t>& rgba, int iw,
             int ih, double toward) {
    const double dx = std::cos(toward * rad_per_deg), dy = std::sin(toward * rad_per_deg); // the file's up
    const double rx = -dy, ry = dx;                                                        // the file's right
    double ab = 0, aa = 0, bb = 0;
    const int reach = std::max(iw, ih);
    for (int y = static_cast<int>(oy) - reach; y <= static_cast<int>(oy) + reach; ++y)
        for (int x = static_cast<int>(ox) - reach; x <= static_cast<int>(ox) + reach; ++x) {
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            const unsigned char* p = &px[(static_cast<size_t>(y) * W + x) * 3];
            const double a = p[0] + p[1] + p[2];
            const double relx = x + 0.5 - ox, rely = y + 0.5 - oy;
            const int u = static_cast<int>(std::floor(iw / 2.0 + relx * rx + rely * ry));
            const int v = static_cast<int>(std::floor(ih / 2.0 - (relx * dx + rely * dy)));
            double b = 0;
            if (u >= 0 && v >= 0 && u < iw && v < ih) {
                const uint8_t* q = &rgba[(static_cast<size_t>(v) * iw + u) * 4];
                b = (q[0] + q[1] + q[2]) * (q[3] / 255.0);
            }
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

class KindsOnScreen : public testing::Test {
protected:
    void SetUp() override {
        core = testkit::New_GL_Window(W, H, "kinds test", 1);
        ASSERT_TRUE(core->Init());
        swap = std::make_unique<testkit::EngineSwap>(core.get(), &audio, nullptr, nullptr);
        saved_datadir = game_datadir;
        game_datadir = testkit::Env("PELLDRIFT_BIN", ".");
        world = new b2World(b2Vec2(0, 0));
        in_game = true;
        camera_rxmin = camera_rymin = 0;
        camera_rxmax = W;
        camera_rymax = H;
    }
    void TearDown() override {
        for (auto& e : obj_plugins)
            if (e.second && e.second->resetGraphics) e.second->resetGraphics();
        objects::base::death_sound = nullptr;
        splash_list.clear();
        delete world;
        world = nullptr;
        in_game = false;
        game_datadir = saved_datadir;
        swap.reset();
        core->Quit();
    }

    std::vector<unsigned char> Shot() {
        core->Loop();
        unsigned char* p = core->ReadScreenPixels();
        std::vector<unsigned char> out;
        if (!p) return out;
        out.assign(p, p + static_cast<size_t>(W) * H * 3);
        delete[] p;
        return out;
    }

    std::unique_ptr<Vorpane::Video::Base::Core> core;
    testkit::RecordingAudio& audio = testkit::Process_Audio();
    std::unique_ptr<testkit::EngineSwap> swap;
    std::string saved_datadir;
};

// What faces up in the file faces the heading on the screen: the lit centre of the drawn image,
// measured along the heading and across it, is the file's own centre measured up and right.
TEST_F(KindsOnScreen, HeadingImagesPointTheWayTheyFly) {
    testing::internal::CaptureStdout();
    objects::bullet* bullet = new objects::bullet(W / 2, H / 2);
    objects::player* ship = new objects::player(W / 2, H / 2);
    testing::internal::GetCapturedStdout();
    struct Kind {
        const char* file;
        objects::base* o;
    } kinds[] = {{"bullet.png", bullet}, {"player.png", ship}};
    for (const Kind& k : kinds) {
        int iw = 0, ih = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(testkit::SurfaceToRgba(IMG_Load(Game_GFXDir(k.file, true).c_str()), iw, ih, rgba)) << k.file;
        double rx, ry;
        ASSERT_TRUE(Centroid(rgba.data(), iw, ih, 4, iw / 2, ih / 2, rx, ry)) << k.file;
        const double up = -ry, right = rx;
        std::cout << k.file << ": lit centre " << up << " px up and " << right << " px right of the middle\n";
        for (double heading : {0.0, 45.0, 90.0, 135.0, 180.0, 270.0, 315.0}) {
            core->Clear();
            k.o->x = W / 2;
            k.o->y = H / 2;
            k.o->angle = heading;
            if (k.o == ship) ship->shieldTimer = 0;
            k.o->onDraw();
            std::vector<unsigned char> px = Shot();
            ASSERT_FALSE(px.empty());
            double cx, cy;
            ASSERT_TRUE(Centroid(px.data(), W, H, 3, W / 2, H / 2, cx, cy)) << k.file << " at " << heading;
            const double along = cx * std::cos(heading * rad_per_deg) + cy * std::sin(heading * rad_per_deg);
            const double across =
                cx * std::cos((heading + 90) * rad_per_deg) + cy * std::sin((heading + 90) * rad_per_deg);
            EXPECT_NEAR(along, up, 1.0) << k.file << " at " << heading;
            EXPECT_NEAR(across, right, 1.0) << k.file << " at " << heading;
            // And pixel by pixel: the file turned to the heading fits better than turned any other
            // way a mistaken angle rule would give.
            const double fit = Match(px, W / 2, H / 2, rgba, iw, ih, heading);
            EXPECT_GT(fit, 0.6) << k.file << " at " << heading;
            for (double wrong : {90.0, 180.0, 270.0}) {
                const double other = Match(px, W / 2, H / 2, rgba, iw, ih, heading + wrong);
                EXPECT_GT(fit, other + 0.05) << k.file << " at " << heading << " against " << heading + wrong;
            }
        }
    }
    delete bullet;
    delete ship;
}

// Every image of these kinds at 0, 45 and 90 degrees, through the kinds' own loading.
TEST_F(KindsOnScreen, ContactSheet) {
    std::vector<std::pair<std::string, unitpak::Sprite*>> images;
    testing::internal::CaptureStdout();
    for (const char* id : {"player", "bullet", "button", "pinwheel", "diamond", "dodger", "quark", "proton", "spinner"})
        delete obj_plugins[id]->create(100, 100);
    testing::internal::GetCapturedStdout();
    images = {{"player", objects::player::sprite},
              {"shield", objects::player::shield},
              {"cursor", objects::player::cursor},
              {"bullet", objects::bullet::sprite},
              {"button", objects::button::sprite},
              {"pinwheel", objects::pinwheel::sprite},
              {"diamond", objects::diamond::sprite},
              {"dodger", objects::dodger::sprite},
              {"quark", objects::quark::sprite},
              {"proton", objects::proton::sprite},
              {"spinner", objects::spinner::spinner::sprite}};
    core->Clear();
    int col = 0;
    for (const auto& im : images) {
        ASSERT_NE(im.second, nullptr) << im.first;
        EXPECT_GT(im.second->GetWidth(), 0) << im.first << ": the generated file is missing";
        for (int row = 0; row < 3; ++row) im.second->Draw(40 + col * 56, 60 + row * 120, row * 45.0f, 1.0f);
        ++col;
    }
    std::vector<unsigned char> px = Shot();
    ASSERT_FALSE(px.empty());
    // Every cell shows something.
    for (size_t i = 0; i < images.size(); ++i) {
        for (int row = 0; row < 3; ++row) {
            double lit = 0;
            const int x0 = 40 + static_cast<int>(i) * 56, y0 = 60 + row * 120;
            for (int y = y0 - 24; y <= y0 + 24; ++y)
                for (int x = x0 - 24; x <= x0 + 24; ++x) {
                    const unsigned char* p = &px[(static_cast<size_t>(y) * W + x) * 3];
                    lit += p[0] + p[1] + p[2] > 60;
                }
            EXPECT_GT(lit, 10) << images[i].first << " at " << row * 45;
        }
    }
    testkit::Save_Screenshot(testkit::Picture{W, H, std::move(px)}, "kinds_core.png");
}

} // namespace
