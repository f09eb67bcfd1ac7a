// assetgen: draws, synthesises and encodes the game's pictures, sounds and music, and the
// files the tests load. Run by the build as: assetgen --game <install folder> --test <test data folder>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets.h"

namespace {

int Usage(const char* problem) {
    std::fprintf(stderr, "assetgen: %s\nusage: assetgen [--game DIR] [--test DIR]\n", problem);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string game_dir, test_dir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--game" || arg == "--test") && i + 1 < argc && argv[i + 1][0] != '\0') {
            (arg == "--game" ? game_dir : test_dir) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: assetgen [--game DIR] [--test DIR]\n");
            return 0;
        } else if (arg == "--game" || arg == "--test") {
            return Usage((arg + " needs a folder").c_str());
        } else {
            return Usage(("unknown argument \"" + arg + "\"").c_str());
        }
    }

    bool ok = true;
    struct Target {
        const std::string& dir;
        void (*make)(assetgen::Writer&);
    };
    for (const Target& target : {Target{game_dir, assetgen::MakeGameData}, Target{test_dir, assetgen::MakeTestData}}) {
        if (target.dir.empty()) continue;
        assetgen::Writer out(target.dir);
        target.make(out);
        std::printf("assetgen: %s: %d written, %d unchanged\n", target.dir.c_str(), out.Written(), out.Unchanged());
        ok = out.Ok() && ok;
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}
