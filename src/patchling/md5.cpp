// MD5 as RFC 1321 describes it: 64-byte blocks through four rounds of sixteen steps each.
#include "patchling/md5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>

namespace patchling {
namespace {

// The per-step shift amounts, four for each round.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The additive constants: the integer part of 2^32 * |sin(i + 1)|, i in radians.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

inline uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Misuse(const char* text) {
    std::cerr << text << std::endl;
}

} // namespace

MD5::MD5() : state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, count(0), buffer{}, digest{},
             finalized(false) {}

MD5::MD5(std::istream& stream) : MD5() {
    update(stream);
    finalize();
}

MD5::MD5(std::ifstream& stream) : MD5() {
    update(stream);
    finalize();
}

MD5::MD5(FILE* file) : MD5() {
    update(file);
    finalize();
}

void MD5::transform(const unsigned char block[64]) {
    if (finalized) return;
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Each round is written out on its own so that the compiler can unroll it: a step chooses
    // its word by the round's order and rotates the four registers.
    auto step = [&](uint32_t f, int i, int g) {
        uint32_t next = b + Rotate(a + f + kSine[i] + x[g], kShift[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    };
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) step((b & c) | (~b & d), i, i);
#pragma GCC unroll 16
    for (int i = 16; i < 32; ++i) step((b & d) | (c & ~d), i, (5 * i + 1) % 16);
#pragma GCC unroll 16
    for (int i = 32; i < 48; ++i) step(b ^ c ^ d, i, (3 * i + 5) % 16);
#pragma GCC unroll 16
    for (int i = 48; i < 64; ++i) step(c ^ (b | ~d), i, (7 * i) % 16);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5::update(const unsigned char* input, size_t length) {
    if (finalized) {
        Misuse("MD5::update:  Can't update a finalized digest!");
        return;
    }
    size_t used = size_t(count / 8 % 64);
    count += uint64_t(length) * 8;
    size_t i = 0;
    if (used + length >= 64) {
        i = 64 - used;
        std::memcpy(buffer + used, input, i);
        transform(buffer);
        for (; i + 64 <= length; i += 64) transform(input + i);
        used = 0;
    }
    if (length > i) std::memcpy(buffer + used, input + i, length - i);
}

void MD5::update(std::istream& stream) {
    unsigned char chunk[1024];
    while (stream) {
        stream.read(reinterpret_cast<char*>(chunk), sizeof chunk);
        std::streamsize n = stream.gcount();
        if (n <= 0) break;
        update(chunk, size_t(n));
    }
}

void MD5::update(std::ifstream& stream) {
    update(static_cast<std::istream&>(stream));
}

void MD5::update(FILE* file) {
    if (!file) return;
    unsigned char chunk[1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) update(chunk, n);
    std::fclose(file);
}

void MD5::finalize() {
    if (finalized) {
        Misuse("MD5::finalize:  Already finalized this digest!");
        return;
    }
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(count >> (8 * i));
    // A single 1 bit, zeros up to 56 bytes into a block, then the message length in bits.
    size_t used = size_t(count / 8 % 64);
    size_t pad = used < 56 ? 56 - used : 120 - used;
    unsigned char padding[64] = {0x80};
    update(padding, pad);
    update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<unsigned char>(state[i] >> (8 * j));
    std::memset(buffer, 0, sizeof buffer);
    finalized = true;
}

unsigned char* MD5::raw_digest() {
    unsigned char* out = new unsigned char[16]();
    if (!finalized) {
        Misuse("MD5::raw_digest:  Can't get digest if you haven't finalized the digest!");
        return out;
    }
    std::memcpy(out, digest, 16);
    return out;
}

char* MD5::hex_digest() {
    if (!finalized) {
        Misuse("MD5::hex_digest:  Can't get digest if you haven't finalized the digest!");
        return new char[1]();
    }
    char* out = new char[33];
    for (int i = 0; i < 16; ++i) std::snprintf(out + i * 2, 3, "%02x", digest[i]);
    out[32] = 0;
    return out;
}

std::string MD5::hex() {
    std::unique_ptr<char[]> text(hex_digest());
    return text.get();
}

std::ostream& operator<<(std::ostream& out, MD5& md5) {
    return out << md5.hex();
}

std::string md5_file(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "0";
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "0";
    }
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return "0";
    }
    // A larger stream buffer: the digest still takes 1024 bytes at a time, but reads go to the
    // disk in big pieces.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    MD5 md5;
    unsigned char chunk[1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) md5.update(chunk, n);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return "0";
    md5.finalize();
    return md5.hex();
}

} // namespace patchling
