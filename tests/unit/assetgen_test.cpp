// The asset generator: its PNG writer against an independent decoder, and the files it makes
// read back through the same libraries the engine uses.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assetgen/png.h"
#include "support/rgba.h"

namespace fs = std::filesystem;
using assetgen::Image;

namespace {

// Holds a decoded picture as rows top first, four bytes per pixel. At does no bounds check: pixel
// (2,1) in a 3-wide picture starts at byte (1*3+2)*4 = 20.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    uint8_t Alpha(int x, int y) const { return At(x, y)[3]; }
};

// Decodes through SDL_image and converts to RGBA bytes, as the engine does before an upload.
bool Decode(SDL_Surface* loaded, Pixels& out) { return testkit::SurfaceToRgba(loaded, out.w, out.h, out.rgba); }

// IMG_Load gives null on failure, which Decode turns into false; the caller then prints
// IMG_GetError.
bool LoadPng(const fs::path& path, Pixels& out) { return Decode(IMG_Load(path.c_str()), out); }

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TempDir {
public:
    // mkdtemp fills in the XXXXXX in place. On failure path_ stays empty, and the destructor then
    // removes nothing.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "assetgen_test.XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The set the build generated, read by the tests that only look at the files: the game's in the
// installation folder, the tests' own in the test data folder. Without the suite's environment
// both are found from this test's place in the build tree (<build>/tests/).
fs::path Built(const char* variable, const char* folder) {
    // A set, non-empty variable wins. Otherwise, for folder "bin" and an executable in
    // <build>/tests/, the result is <build>/tests/../bin.
    const char* set = std::getenv(variable);
    if (set && *set) return set;
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path() / ".." / folder;
}

// Beside the installation folder.
fs::path Generator() { return Built("PELLDRIFT_BIN", "bin") / ".." / "tools" / "assetgen"; }

// Runs the generator with the given arguments; its stderr lands in `err` when asked for.
int RunGenerator(const std::string& args, const TempDir& scratch, std::string* err = nullptr) {
    // stdout is discarded and stderr goes to a file in the scratch folder; the single quotes keep
    // each path one shell word even with spaces.
    fs::path err_file = scratch.Path() / "stderr.txt";
    std::string cmd = "'" + Generator().string() + "' " + args + " >/dev/null 2>'" + err_file.string() + "'";
    int status = std::system(cmd.c_str());
    if (err) {
        std::vector<uint8_t> bytes = ReadFile(err_file);
        err->assign(bytes.begin(), bytes.end());
    }
    // std::system returns a wait status. A generator that did not exit normally, such as one
    // killed by a signal, is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Args(const fs::path& root) {
    // Both output folders sit under one root, so a single run fills root/game and root/test.
    return "--game '" + (root / "game").string() + "' --test '" + (root / "test").string() + "'";
}

std::map<std::string, std::vector<uint8_t>> Tree(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    // Keys are paths relative to root, so trees from two different roots compare name by name.
    // Only regular files are kept, with their full contents.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
    return files;
}

class GeneratedTest : public ::testing::Test {
protected:
    // Both helpers resolve through Built, so the fixture reads the files the build already
    // generated and never runs the generator.
    static fs::path Test(const std::string& rel) { return Built("PELLDRIFT_TEST_DATA", "testdata") / rel; }
    static fs::path Game(const std::string& rel) { return Built("PELLDRIFT_BIN", "bin") / rel; }
};

} // namespace

TEST(AssetgenChecksum, KnownValues) {
    struct Case {
        const char* text;
        uint32_t crc, adler;
    } cases[] = {
        {"", 0x00000000u, 0x00000001u},
        {"123456789", 0xCBF43926u, 0x091E01DEu},
        {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
    };
    // Each text is checked twice: in one call, and split at n/2 with the first piece's checksum
    // passed as the start of the second. For the empty text both pieces are empty, so the result
    // must equal what an empty input gives.
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.text);
        size_t n = std::strlen(c.text);
        EXPECT_EQ(assetgen::Crc32(p, n), c.crc) << c.text;
        EXPECT_EQ(assetgen::Adler32(p, n), c.adler) << c.text;
        // A running sum over two pieces is the sum over the whole.
        EXPECT_EQ(assetgen::Crc32(p + n / 2, n - n / 2, assetgen::Crc32(p, n / 2)), c.crc) << c.text;
        EXPECT_EQ(assetgen::Adler32(p + n / 2, n - n / 2, assetgen::Adler32(p, n / 2)), c.adler) << c.text;
    }
    // Long enough that Adler-32 must reduce its sums part-way, and all bytes 0xFF (the worst case).
    std::vector<uint8_t> ff(100000, 0xFF);
    // A reference Adler-32 is computed here: a starts at 1 and b at 0, and both are reduced after
    // every byte. Any other place of reduction inside Adler32 must give the same result.
    uint32_t a = 1, b = 0;
    for (uint8_t v : ff) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    // The checksum packs b into the high 16 bits and a into the low 16.
    EXPECT_EQ(assetgen::Adler32(ff.data(), ff.size()), (b << 16) | a);
}

TEST(AssetgenPng, DecodesToTheSamePixels) {
    // s advances by a fixed multiply-add at every pixel, so a seed always gives the same image.
    // Noisy pixels take different shifts of s per channel; the other branch ignores s and uses x
    // and y only.
    auto pattern = [](int w, int h, uint32_t seed, bool noisy) {
        Image img(w, h);
        uint32_t s = seed;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                s = s * 1664525u + 1013904223u;
                if (noisy)
                    img.Set(x, y, uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s >> 4));
                else // long runs and repeats: matches of every length and distance
                    img.Set(x, y, uint8_t((x / 7) * 9), uint8_t(y * 3), uint8_t((x * y) & 0x30),
                            uint8_t(x < w / 2 ? 255 : 128));
            }
        return img;
    };
    // Values wrap through uint8_t. Pixel (2,4), for example, gets red 200, green 240, blue 171 and
    // alpha 170+120 = 290, stored as 34.
    Image odd(3, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            odd.Set(x, y, uint8_t(x * 100), uint8_t(y * 60), uint8_t(255 - x * 40 - y), uint8_t(x * 85 + y * 30));
    Image one(1, 1);
    one.Set(0, 0, 12, 34, 56, 78);
    struct Case {
        const char* name;
        Image image;
    } cases[] = {
        {"3x5 known pixels", odd},
        {"1x1", one},
        {"fully transparent 17x9", Image(17, 9)},
        {"repetitive 301x40", pattern(301, 40, 7, false)},
        {"noise 160x120 (stored blocks)", pattern(160, 120, 3, true)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(assetgen::EncodePng(c.image, bytes)) << c.name;
        Pixels got;
        // SDL_RWFromConstMem reads the encoded bytes in place, and the 1 lets IMG_Load_RW close
        // the stream. Decode converts to RGBA, so the result can be compared byte for byte with
        // image.rgba.
        ASSERT_TRUE(Decode(IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1), got))
            << c.name << ": " << IMG_GetError();
        EXPECT_EQ(got.w, c.image.width) << c.name;
        EXPECT_EQ(got.h, c.image.height) << c.name;
        // The comparison is wrapped in EXPECT_TRUE, so a failure does not print both whole byte
        // vectors.
        EXPECT_TRUE(got.rgba == c.image.rgba) << c.name;
    }
}

TEST(AssetgenPng, CompressesRepetitiveData) {
    Image flat(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) flat.Set(x, y, 10, 200, 30, 255);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(assetgen::EncodePng(flat, bytes));
    // 256x256 pixels at four bytes each is 262144 bytes. A single colour everywhere must encode
    // below a twentieth of that, 13107 bytes.
    EXPECT_LT(bytes.size(), flat.rgba.size() / 20);
}

TEST(AssetgenPng, RefusesPicturesWithoutPixels) {
    Image empty;
    Image wrong(4, 4);
    // Dropping one byte leaves 63 bytes, which no longer equals 4*4*4.
    wrong.rgba.pop_back();
    // The output starts non-empty, so the check below shows that a refusal clears it rather than
    // leaving old bytes.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(assetgen::EncodePng(empty, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(assetgen::EncodePng(wrong, bytes));
}

TEST(AssetgenRun, TwoRunsGiveIdenticalFiles) {
    // Two separate folders, each written from scratch, so matching output cannot come from files
    // left by an earlier run.
    TempDir a, b;
    ASSERT_EQ(RunGenerator(Args(a.Path()), a), 0);
    ASSERT_EQ(RunGenerator(Args(b.Path()), b), 0);
    // The stderr capture files are not generator output, and Tree would otherwise count and
    // compare them.
    fs::remove(a.Path() / "stderr.txt");
    fs::remove(b.Path() / "stderr.txt");
    auto ta = Tree(a.Path()), tb = Tree(b.Path());
    // The lower bound rules out two runs that agree only because both wrote almost nothing.
    EXPECT_GE(ta.size(), 11u);
    ASSERT_EQ(ta.size(), tb.size());
    for (const auto& [name, bytes] : ta) {
        auto it = tb.find(name);
        ASSERT_NE(it, tb.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }
}

TEST(AssetgenRun, RewritesOnlyWhatChanged) {
    TempDir dir;
    ASSERT_EQ(RunGenerator(Args(dir.Path()), dir), 0);
    const fs::path kept = dir.Path() / "test/gfx/arrow.png";
    const fs::path damaged = dir.Path() / "test/gfx/marker.png";
    const std::vector<uint8_t> original = ReadFile(damaged);
    // Back-dating arrow.png by a day gives a time the second run would overwrite if it rewrote the
    // file.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(kept, old_time);
    // marker.png is replaced with four bytes of junk; the second run must notice this and restore
    // the first run's content.
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << "junk";

    ASSERT_EQ(RunGenerator(Args(dir.Path()), dir), 0);
    EXPECT_EQ(fs::last_write_time(kept), old_time);
    EXPECT_TRUE(ReadFile(damaged) == original);
    // After the run, no file ending in .part may remain anywhere in the tree.
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().extension(), ".part") << "temporary left behind: " << entry.path();
}

TEST(AssetgenRun, FailsWithAMessage) {
    TempDir dir;
    // A regular file stands where the first case asks for a folder, so creating testdata below it
    // must fail.
    const fs::path blocker = dir.Path() / "plain_file";
    std::ofstream(blocker) << "not a folder";
    // Each case gives the text its error message must contain: the blocking file's name, or the
    // offending argument itself.
    struct Case {
        const char* name;
        std::string args;
        const char* message;
    } cases[] = {
        {"folder below a file", "--test '" + (blocker / "testdata").string() + "'", "plain_file"},
        {"unknown argument", "--frobnicate", "--frobnicate"},
        {"option without its folder", "--game", "--game"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_NE(RunGenerator(c.args, dir, &err), 0) << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    }
}

TEST_F(GeneratedTest, MarkerHasRedRowsOverGreen) {
    Pixels p;
    ASSERT_TRUE(LoadPng(Test("gfx/marker.png"), p)) << IMG_GetError();
    ASSERT_EQ(p.w, 32);
    ASSERT_EQ(p.h, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint8_t* px = p.At(x, y);
            // Rows 0 to 7 must be opaque red and rows 8 to 31 opaque green, with blue always 0.
            // ASSERT stops at the first wrong pixel instead of reporting all 1024.
            uint8_t want_r = y < 8 ? 255 : 0, want_g = y < 8 ? 0 : 255;
            ASSERT_TRUE(px[0] == want_r && px[1] == want_g && px[2] == 0 && px[3] == 255) << "pixel " << x << "," << y;
        }
}

TEST_F(GeneratedTest, ArrowIsLineArtPointingUp) {
    Pixels p;
    ASSERT_TRUE(LoadPng(Test("gfx/arrow.png"), p)) << IMG_GetError();
    ASSERT_EQ(p.w, 64);
    ASSERT_EQ(p.h, 64);
    // The four corners and two points near the left and right edges at mid height must be fully
    // transparent.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {4, 32}, {59, 32}})
        EXPECT_EQ(p.Alpha(x, y), 0) << x << "," << y;
    // The shaft runs down the middle: opaque over most of the height.
    int opaque_rows = 0;
    // Columns 31 and 32 are both checked, since a centred shaft in an even width may fall on
    // either.
    for (int y = 0; y < 64; ++y)
        if (std::max(p.Alpha(31, y), p.Alpha(32, y)) == 255) ++opaque_rows;
    EXPECT_GT(opaque_rows, 32);
    // The head is the widest part, and it is at the top.
    int widest_row = -1, widest = 0;
    // Each row's span runs from its leftmost to its rightmost fully opaque pixel. The widest span
    // must be over 20 pixels and start in the upper half.
    for (int y = 0; y < 64; ++y) {
        int left = 64, right = -1;
        for (int x = 0; x < 64; ++x)
            if (p.Alpha(x, y) == 255) left = std::min(left, x), right = std::max(right, x);
        if (right - left > widest) widest = right - left, widest_row = y;
    }
    EXPECT_GT(widest, 20);
    EXPECT_LT(widest_row, 32);
    // broken.png must exist and be non-empty yet fail to decode, so a test loading it meets a bad
    // file rather than a missing one.
    EXPECT_TRUE(fs::file_size(Test("gfx/broken.png")) > 0);
    EXPECT_EQ(IMG_Load(Test("gfx/broken.png").c_str()), nullptr);
}

TEST_F(GeneratedTest, CursorLooksDiffer) {
    std::map<std::string, Pixels> looks;
    // Each look has its own cursor.png under the installation's gfx folder, and all must be 32x32.
    for (const char* q : {"low", "med", "high", "glow"}) {
        ASSERT_TRUE(LoadPng(Game(std::string("gfx/") + q + "/cursor.png"), looks[q])) << q << ": " << IMG_GetError();
        ASSERT_EQ(looks[q].w, 32) << q;
        ASSERT_EQ(looks[q].h, 32) << q;
    }
    const Pixels& low = looks["low"];
    // A halo pixel is drawn where the thin lines leave a pixel and all its neighbours empty.
    auto halo_pixels = [&](const Pixels& p) {
        // The low look is the reference. A visible pixel counts as halo when low has nothing
        // visible in its 3x3 neighbourhood, with the neighbourhood clipped at the picture's edges.
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (p.Alpha(x, y) == 0) continue;
                bool near_line = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < 32 && ny < 32 && low.Alpha(nx, ny) > 0) near_line = true;
                    }
                n += !near_line;
            }
        return n;
    };
    // high must add more than 40 such pixels. med and glow add none, so they draw only on or next
    // to low's lines.
    EXPECT_GT(halo_pixels(looks["high"]), 40);
    EXPECT_EQ(halo_pixels(looks["med"]), 0);
    EXPECT_EQ(halo_pixels(looks["glow"]), 0);
    // Every look marks the hot spot and leaves the corners clear.
    for (const auto& [q, p] : looks) {
        // Summing the two centre pixels accepts a hot spot drawn at 16,16 or at 15,15.
        EXPECT_GT(p.Alpha(16, 16) + p.Alpha(15, 15), 200) << q;
        EXPECT_EQ(p.Alpha(0, 0), 0) << q;
    }
    // The glow look's strokes carry a white-hot centre the plain looks lack.
    auto whitest = [](const Pixels& p) {
        // The highest red value among fully opaque pixels measures how white the strokes get; glow
        // must beat low by more than 20.
        int best = 0;
        for (int i = 0; i < p.w * p.h; ++i)
            if (p.rgba[i * 4 + 3] == 255) best = std::max(best, int(p.rgba[i * 4]));
        return best;
    };
    EXPECT_GT(whitest(looks["glow"]), whitest(low) + 20);
}

TEST_F(GeneratedTest, WavesHaveTheirLengthPitchAndSoftEdges) {
    // beep is 8820 samples at 44100 Hz, which is 0.2 s. long is 88200 samples, 2 s, and its freq
    // of 0 skips the pitch check.
    struct Case {
        const char* file;
        Uint32 samples;
        double freq;
    } cases[] = {{"audio/beep.wav", 8820, 880}, {"audio/long.wav", 88200, 0}};
    for (const Case& c : cases) {
        SDL_AudioSpec spec;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        ASSERT_NE(SDL_LoadWAV(Test(c.file).c_str(), &spec, &buf, &len), nullptr) << c.file << ": " << SDL_GetError();
        EXPECT_EQ(spec.freq, 44100) << c.file;
        EXPECT_EQ(spec.format, AUDIO_S16LSB) << c.file;
        EXPECT_EQ(spec.channels, 1) << c.file;
        // len counts bytes and each 16-bit sample is two, so len / 2 is the sample count.
        EXPECT_EQ(len / 2, c.samples) << c.file;
        std::vector<int16_t> s(len / 2);
        // The samples are copied out so SDL's buffer can be freed before the checks run.
        std::memcpy(s.data(), buf, s.size() * 2);
        SDL_FreeWAV(buf);
        ASSERT_FALSE(s.empty());
        // Attack and release ramps: no click at either end, full level in the middle.
        EXPECT_LT(std::abs(s.front()), 300) << c.file;
        EXPECT_LT(std::abs(s.back()), 300) << c.file;
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 10000) << c.file;
        if (c.freq > 0) {
            int crossings = 0;
            for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
            // A tone crosses zero twice a cycle. For 880 Hz over 8820 samples that is
            // 2*880*8820/44100 = 352 crossings, with 3% allowed either way, about 10.6.
            double expected = 2 * c.freq * s.size() / 44100.0;
            EXPECT_NEAR(crossings, expected, expected * 0.03) << c.file;
        }
    }
}

TEST_F(GeneratedTest, MusicDecodesToTwoSecondsOfStereo) {
    std::map<std::string, std::vector<float>> decoded;
    for (const char* name : {"tune.ogg", "other.ogg"}) {
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(Test(std::string("audio/music/") + name).c_str(), &vf), 0) << name;
        vorbis_info* info = ov_info(&vf, -1);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->channels, 2) << name;
        EXPECT_EQ(info->rate, 44100) << name;
        // Two seconds at 44100 Hz is 88200 frames per channel, with 1% allowed either way.
        EXPECT_NEAR(double(ov_pcm_total(&vf, -1)), 88200.0, 882.0) << name;
        std::vector<float>& left = decoded[name];
        float** pcm = nullptr;
        int section = 0;
        // Only channel 0 is kept. ov_read_float returns frames per channel, 0 at the end and a
        // negative value on a decoding error, which the check after the loop catches.
        long n;
        while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) left.insert(left.end(), pcm[0], pcm[0] + n);
        EXPECT_EQ(n, 0) << name << ": decoding stopped on an error";
        ov_clear(&vf);
        double energy = 0;
        for (float v : left) energy += double(v) * v;
        // Root mean square of the left channel; the max with 1 avoids dividing by zero when
        // nothing decoded.
        EXPECT_GT(std::sqrt(energy / std::max<size_t>(left.size(), 1)), 0.02) << name << " is nearly silent";
    }
    const auto& a = decoded["tune.ogg"];
    const auto& b = decoded["other.ogg"];
    double diff = 0;
    // Mean absolute difference, sample by sample, over the shorter length; the two melodies must
    // differ by more than 0.01 on average.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) diff += std::fabs(a[i] - b[i]);
    EXPECT_GT(diff / std::max<size_t>(a.size(), 1), 0.01) << "the two melodies sound the same";
}
