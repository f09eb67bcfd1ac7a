// The updater's digest against the published test vectors and against md5sum.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "patchling/md5.h"
#include "support/servers.h"

using patchling::MD5;

namespace {

// Feeds the whole string in one update call and must call finalize before hex; the misuse test
// shows that reading the digest before finalize gives an empty result.
std::string Hex(const std::string& data) {
    MD5 md5;
    md5.update(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    md5.finalize();
    return md5.hex();
}

// Runs the system md5sum on the path through a shell pipe and keeps only the first 32 characters
// of its output, which are the hex digest that comes before the file name. It returns an empty
// string if the pipe cannot open or fewer than 32 bytes arrive, and callers reject that with their
// size check.
std::string Md5sum(const std::string& path) {
    std::string command = "md5sum '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // Thirty-three zeroed bytes, so the 32 characters read are followed by a terminator when the
    // array becomes a std::string.
    char text[33] = {};
    if (!pipe || std::fread(text, 1, 32, pipe.get()) != 32) return "";
    return text;
}

// Bytes that differ from block to block, so a block fed twice or skipped shows.
std::string Pattern(size_t n) {
    // An xorshift generator with shifts 13, 17 and 5, keeping the low 8 bits of the state after
    // each step. It is deterministic, so Pattern(n) is always a prefix of Pattern(m) for m > n.
    std::string s(n, '\0');
    // The seed must be nonzero, since an xorshift state of zero stays zero and would give all-zero
    // bytes.
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = char(x);
    }
    return s;
}

TEST(Md5, PublishedVectors) {
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The input is printed in quotes so that a failure on the empty string can still be told
    // apart.
    for (const auto& c : cases) EXPECT_EQ(Hex(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, AgreesWithMd5sumAroundEveryBlockEdgeAndInBigFiles) {
    testkit::TempDir dir;
    std::vector<size_t> sizes;
    // Every length from 0 to 200 covers the MD5 padding edges at 55/56 bytes and 119/120 bytes,
    // and the 64-byte block edges at 64, 128 and 192.
    for (size_t n = 0; n <= 200; ++n) sizes.push_back(n);
    // Each power of two is tried one below, at and one above. 1000003 is an odd large length, and
    // 3u << 20 is the whole pattern.
    for (size_t edge :
         {1023u, 1024u, 1025u, 4095u, 4096u, 65535u, 65536u, 65537u, 262143u, 262144u, 262145u, 1000003u, 3u << 20})
        sizes.push_back(edge);
    // One 3 MiB pattern is built once; each file and each in-memory check uses a prefix of it.
    std::string all = Pattern(3u << 20);
    for (size_t n : sizes) {
        std::string path = dir.path() + "/f" + std::to_string(n);
        testkit::File_Write(path, all.substr(0, n));
        std::string expected = Md5sum(path);
        // Stops the test when md5sum is missing or failed, instead of comparing against an empty
        // string.
        ASSERT_EQ(expected.size(), 32u);
        EXPECT_EQ(patchling::md5_file(path), expected) << n << " bytes";
        // Checks the in-memory path against the same reference as md5_file.
        EXPECT_EQ(Hex(all.substr(0, n)), expected) << n << " bytes in one piece";
    }
}

TEST(Md5, AnySplitOfTheInputGivesTheSameDigest) {
    std::string data = Pattern(1000);
    std::string whole = Hex(data);
    // Pieces of 63, 64 and 65 bytes fall just under, on and just over a 64-byte block. A piece of
    // 999 leaves a one-byte last piece, and 1 feeds the data byte by byte.
    for (size_t piece : {1u, 3u, 63u, 64u, 65u, 127u, 999u}) {
        MD5 md5;
        for (size_t i = 0; i < data.size(); i += piece)
            md5.update(reinterpret_cast<const unsigned char*>(data.data() + i), std::min(piece, data.size() - i));
        md5.finalize();
        EXPECT_EQ(md5.hex(), whole) << "pieces of " << piece;
    }
}

TEST(Md5, StreamAndFileConstructorsDigestTheWholeInput) {
    std::string data = Pattern(5000);
    std::string expected = Hex(data);
    std::istringstream stream(data);
    // The stream constructor is read with hex and no finalize call, so it digests and finalizes
    // the whole input itself.
    MD5 from_stream(stream);
    EXPECT_EQ(from_stream.hex(), expected);

    testkit::TempDir dir;
    std::string path = dir.path() + "/f";
    testkit::File_Write(path, data);
    // The constructor is handed an open FILE* for the file that was just written.
    MD5 from_file(std::fopen(path.c_str(), "rb"));
    EXPECT_EQ(from_file.hex(), expected);
    std::ifstream in(path, std::ios::binary);
    MD5 from_ifstream(in);
    std::ostringstream out;
    // operator<< writes the same hex text that hex returns.
    out << from_ifstream;
    EXPECT_EQ(out.str(), expected);
    // raw_digest returns an array that the caller frees, so it is held by unique_ptr<unsigned
    // char[]> to be released with delete[]. Printing its first byte as two lowercase hex digits
    // must match the first two characters of the hex digest.
    std::unique_ptr<unsigned char[]> raw(from_ifstream.raw_digest());
    char first[3];
    std::snprintf(first, sizeof first, "%02x", raw[0]);
    EXPECT_EQ(std::string(first), expected.substr(0, 2));
}

// Asking for a digest before finalize, updating after finalize and finalizing twice each write one
// line to stderr. The expected text lists these lines in the order the calls were made.
TEST(Md5, MisuseIsReportedAndChangesNothing) {
    MD5 md5;
    testing::internal::CaptureStderr();
    std::unique_ptr<char[]> early(md5.hex_digest());
    std::unique_ptr<unsigned char[]> raw(md5.raw_digest());
    md5.finalize();
    const unsigned char more[] = "x";
    md5.update(more, 1);
    md5.finalize();
    std::string err = testing::internal::GetCapturedStderr();
    // A digest read before finalize is an empty string.
    EXPECT_STREQ(early.get(), "");
    // This is the digest of the empty input, so the "x" passed to update after finalize was never
    // added.
    EXPECT_EQ(md5.hex(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(err, "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n"
                   "MD5::raw_digest:  Can't get digest if you haven't finalized the digest!\n"
                   "MD5::update:  Can't update a finalized digest!\n"
                   "MD5::finalize:  Already finalized this digest!\n");
}

TEST(Md5, FileDigestIsZeroForWhatIsNotARegularFile) {
    testkit::TempDir dir;
    testkit::File_Write(dir / "real", "abc");
    // A POSIX symlink to a regular file. ASSERT ensures the link check below never runs without
    // the link.
    ASSERT_EQ(symlink((dir.path() + "/real").c_str(), (dir.path() + "/link").c_str()), 0);
    // Only the regular file gets a real digest. A missing path, a symlink (even to a regular file)
    // and a directory each give "0".
    EXPECT_EQ(patchling::md5_file(dir.path() + "/real"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(patchling::md5_file(dir.path() + "/missing"), "0");
    EXPECT_EQ(patchling::md5_file(dir.path() + "/link"), "0");
    EXPECT_EQ(patchling::md5_file(dir.path()), "0");
}

} // namespace
