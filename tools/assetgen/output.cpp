// The asset generator's writer: each file goes into the output folder only when its bytes change.
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace assetgen {

namespace fs = std::filesystem;

// Writer puts generated files under one root folder and counts files written, files left unchanged
// and failures. Put reads any existing file first and returns early when its bytes match.
// Otherwise it writes a sibling .part file and renames that onto the target. PutPng encodes with
// EncodePng and passes the bytes to Put. Every failure goes through Fail, which raises the count
// that Ok checks and returns false, so callers can return its result directly.
bool Writer::Fail(const std::string& relative, const std::string& reason) {
    ++failures;
    const std::string path = (fs::path(root) / relative).string();
    std::fprintf(stderr, "assetgen: cannot write \"%s\": %s\n", path.c_str(), reason.c_str());
    std::fflush(stderr);
    return false;
}

bool Writer::Put(const std::string& relative, const std::vector<uint8_t>& bytes) {
    const fs::path path = fs::path(root) / relative;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in.good() || in.eof()) {
                if (old == bytes) {
                    ++unchanged;
                    return true;
                }
            }
        }
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return Fail(relative, ec.message());

    const std::string temp = path.string() + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return Fail(relative, std::strerror(errno));
    // An empty vector skips fwrite and still yields an empty file.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int saved = errno;
    // A failing close also fails the write, but an earlier fwrite error keeps its own errno.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        fs::remove(temp, ec);
        return Fail(relative, std::strerror(saved));
    }
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Fail(relative, ec.message());
    }
    ++written;
    return true;
}

bool Writer::PutPng(const std::string& relative, const Image& image) {
    std::vector<uint8_t> bytes;
    if (!EncodePng(image, bytes)) return Fail(relative, "the picture has no pixels");
    return Put(relative, bytes);
}

} // namespace assetgen
