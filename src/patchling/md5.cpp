// MD5 as RFC 1321 describes it: 64-byte blocks through four rounds of sixteen steps each.
#include "patchling/md5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>

namespace patchling {
namespace {

// Left rotation of a 32-bit word; every call passes a shift from 4 to 23, so neither shift of x
// reaches 32.
inline uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Reports a call made out of order on stderr; the callers then return without changing the digest.
void Misuse(const char* text) { std::cerr << text << std::endl; }

// The four rounds' mixing functions, written so that each costs as few operations as it can:
// F and I as selects, G as two disjoint halves that may be added instead of or-ed.
template <int S>
inline void Round_F(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
    // Where a bit of b is set the result takes c's bit, elsewhere d's: with b=1, c=0, d=1 it is
    // 1^(1&(0^1)) = 0, which is c's bit.
    a = b + Rotate(a + (d ^ (b & (c ^ d))) + x + t, S);
}
template <int S>
inline void Round_G(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
    // Takes b's bit where d is set and c's where d is clear; the two masks never share a bit, so
    // their sum equals their or and folds into the other additions.
    a = b + Rotate(a + x + t + (~d & c) + (d & b), S);
}
template <int S>
inline void Round_H(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
    a = b + Rotate(a + (b ^ c ^ d) + x + t, S);
}
template <int S>
inline void Round_I(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
    a = b + Rotate(a + (c ^ (b | ~d)) + x + t, S);
}

// Reads four bytes as a little-endian word, so bytes 01 02 03 04 give 0x04030201; on little-endian
// hosts memcpy does it as one load, elsewhere the bytes are assembled, and any alignment of p
// works.
inline uint32_t Word(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
#else
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

} // namespace

// The four chaining words start from fixed constants; count, buffer and digest start at zero.
MD5::MD5() : state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, count(0), buffer{}, digest{}, finalized(false) {}

// The whole stream is digested here, so on return the object is finalized and only the digest
// accessors are of use.
MD5::MD5(std::istream& stream) : MD5() {
    update(stream);
    finalize();
}

MD5::MD5(std::ifstream& stream) : MD5() {
    update(stream);
    finalize();
}

// update closes the file, so the caller must neither use nor close it afterwards; a null file
// gives the digest of empty input.
MD5::MD5(FILE* file) : MD5() {
    update(file);
    finalize();
}

// The chaining words stay in registers from one block to the next; each block's sixteen words
// are read once, straight from the input.
void MD5::transform(const unsigned char* blocks, size_t n) {
    // finalize feeds its padding through update before it sets finalized, which keeps this check
    // from firing on the last blocks.
    assert(!finalized);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // n may be zero, as update passes when no whole block follows the buffered one; the state is
    // then stored back unchanged.
    for (; n > 0; --n, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i) x[i] = Word(blocks + 4 * i);
        // Each block's result is added to the words it started from, word by word modulo 2^32.
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
        // Each step writes the next register in the order a, d, c, b; round F reads the sixteen
        // words in order.
        Round_F<7>(a, b, c, d, x[0], 0xd76aa478);
        Round_F<12>(d, a, b, c, x[1], 0xe8c7b756);
        Round_F<17>(c, d, a, b, x[2], 0x242070db);
        Round_F<22>(b, c, d, a, x[3], 0xc1bdceee);
        Round_F<7>(a, b, c, d, x[4], 0xf57c0faf);
        Round_F<12>(d, a, b, c, x[5], 0x4787c62a);
        Round_F<17>(c, d, a, b, x[6], 0xa8304613);
        Round_F<22>(b, c, d, a, x[7], 0xfd469501);
        Round_F<7>(a, b, c, d, x[8], 0x698098d8);
        Round_F<12>(d, a, b, c, x[9], 0x8b44f7af);
        Round_F<17>(c, d, a, b, x[10], 0xffff5bb1);
        Round_F<22>(b, c, d, a, x[11], 0x895cd7be);
        Round_F<7>(a, b, c, d, x[12], 0x6b901122);
        Round_F<12>(d, a, b, c, x[13], 0xfd987193);
        Round_F<17>(c, d, a, b, x[14], 0xa679438e);
        Round_F<22>(b, c, d, a, x[15], 0x49b40821);

        // Round G reads word (1 + 5i) mod 16 at step i: 1, 6, 11, 0, and so on.
        Round_G<5>(a, b, c, d, x[1], 0xf61e2562);
        Round_G<9>(d, a, b, c, x[6], 0xc040b340);
        Round_G<14>(c, d, a, b, x[11], 0x265e5a51);
        Round_G<20>(b, c, d, a, x[0], 0xe9b6c7aa);
        Round_G<5>(a, b, c, d, x[5], 0xd62f105d);
        Round_G<9>(d, a, b, c, x[10], 0x02441453);
        Round_G<14>(c, d, a, b, x[15], 0xd8a1e681);
        Round_G<20>(b, c, d, a, x[4], 0xe7d3fbc8);
        Round_G<5>(a, b, c, d, x[9], 0x21e1cde6);
        Round_G<9>(d, a, b, c, x[14], 0xc33707d6);
        Round_G<14>(c, d, a, b, x[3], 0xf4d50d87);
        Round_G<20>(b, c, d, a, x[8], 0x455a14ed);
        Round_G<5>(a, b, c, d, x[13], 0xa9e3e905);
        Round_G<9>(d, a, b, c, x[2], 0xfcefa3f8);
        Round_G<14>(c, d, a, b, x[7], 0x676f02d9);
        Round_G<20>(b, c, d, a, x[12], 0x8d2a4c8a);

        // Round H reads word (5 + 3i) mod 16: 5, 8, 11, 14, 1, and so on.
        Round_H<4>(a, b, c, d, x[5], 0xfffa3942);
        Round_H<11>(d, a, b, c, x[8], 0x8771f681);
        Round_H<16>(c, d, a, b, x[11], 0x6d9d6122);
        Round_H<23>(b, c, d, a, x[14], 0xfde5380c);
        Round_H<4>(a, b, c, d, x[1], 0xa4beea44);
        Round_H<11>(d, a, b, c, x[4], 0x4bdecfa9);
        Round_H<16>(c, d, a, b, x[7], 0xf6bb4b60);
        Round_H<23>(b, c, d, a, x[10], 0xbebfbc70);
        Round_H<4>(a, b, c, d, x[13], 0x289b7ec6);
        Round_H<11>(d, a, b, c, x[0], 0xeaa127fa);
        Round_H<16>(c, d, a, b, x[3], 0xd4ef3085);
        Round_H<23>(b, c, d, a, x[6], 0x04881d05);
        Round_H<4>(a, b, c, d, x[9], 0xd9d4d039);
        Round_H<11>(d, a, b, c, x[12], 0xe6db99e5);
        Round_H<16>(c, d, a, b, x[15], 0x1fa27cf8);
        Round_H<23>(b, c, d, a, x[2], 0xc4ac5665);

        Round_I<6>(a, b, c, d, x[0], 0xf4292244);
        Round_I<10>(d, a, b, c, x[7], 0x432aff97);
        Round_I<15>(c, d, a, b, x[14], 0xab9423a7);
        Round_I<21>(b, c, d, a, x[5], 0xfc93a039);
        Round_I<6>(a, b, c, d, x[12], 0x655b59c3);
        Round_I<10>(d, a, b, c, x[3], 0x8f0ccc92);
        Round_I<15>(c, d, a, b, x[10], 0xffeff47d);
        Round_I<21>(b, c, d, a, x[1], 0x85845dd1);
        Round_I<6>(a, b, c, d, x[8], 0x6fa87e4f);
        Round_I<10>(d, a, b, c, x[15], 0xfe2ce6e0);
        Round_I<15>(c, d, a, b, x[6], 0xa3014314);
        Round_I<21>(b, c, d, a, x[13], 0x4e0811a1);
        Round_I<6>(a, b, c, d, x[4], 0xf7537e82);
        Round_I<10>(d, a, b, c, x[11], 0xbd3af235);
        Round_I<15>(c, d, a, b, x[2], 0x2ad7d2bb);
        Round_I<21>(b, c, d, a, x[9], 0xeb86d391);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

void MD5::update(const unsigned char* input, size_t length) {
    if (finalized) {
        Misuse("MD5::update:  Can't update a finalized digest!");
        return;
    }
    // The bytes waiting in buffer, taken from count before it grows: after 100 bytes count is 800,
    // and 800 / 8 % 64 = 36.
    size_t used = size_t(count / 8 % 64);
    // count is in bits and wraps modulo 2^64, which is the length finalize appends.
    count += uint64_t(length) * 8;
    size_t i = 0;
    // Once the buffer can be filled, it is topped up and run, then the input's whole blocks run in
    // place and the rest waits. With used 60 and length 10, 4 bytes fill the buffer, no whole
    // block follows, and 6 bytes go to buffer[0].
    if (used + length >= 64) {
        i = 64 - used;
        std::memcpy(buffer + used, input, i);
        transform(buffer, 1);
        size_t whole = (length - i) / 64;
        transform(input + i, whole);
        i += whole * 64;
        used = 0;
    }
    // Fewer than 64 bytes are ever left here, so the buffer cannot overflow.
    if (length > i) std::memcpy(buffer + used, input + i, length - i);
}

void MD5::update(std::istream& stream) {
    unsigned char chunk[1024];
    // A short last read sets failbit, yet gcount still reports its bytes, so they are fed before
    // the loop ends: 2500 bytes go in as 1024, 1024 and 452.
    while (stream) {
        stream.read(reinterpret_cast<char*>(chunk), sizeof chunk);
        std::streamsize n = stream.gcount();
        if (n <= 0) break;
        update(chunk, size_t(n));
    }
}

void MD5::update(std::ifstream& stream) { update(static_cast<std::istream&>(stream)); }

void MD5::update(FILE* file) {
    // A null file is neither read nor closed.
    if (!file) return;
    unsigned char chunk[1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) update(chunk, n);
    // Closed whatever fread returned, so the caller's FILE* must not be used again.
    std::fclose(file);
}

void MD5::finalize() {
    if (finalized) {
        Misuse("MD5::finalize:  Already finalized this digest!");
        return;
    }
    unsigned char length[8];
    // The bit count is taken before padding, because feeding the padding through update raises
    // count; its bytes go least significant first.
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(count >> (8 * i));
    // A single 1 bit, zeros up to 56 bytes into a block, then the message length in bits.
    size_t used = size_t(count / 8 % 64);
    // The pad brings the byte count to 56 mod 64 so that the 8 length bytes end a block: used 0
    // pads 56, used 55 pads 1, used 56 pads 64, used 63 pads 57. It is 1 to 64 bytes, which
    // padding holds.
    size_t pad = used < 56 ? 56 - used : 120 - used;
    // One 0x80 byte, then zeros for the rest of the array.
    unsigned char padding[64] = {0x80};
    // These updates run while finalized is still false, which is why it is set last.
    update(padding, pad);
    update(length, 8);
    // Each state word is written low byte first, state[0] leading.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<unsigned char>(state[i] >> (8 * j));
    // Only the buffer is wiped; state and count keep their final values.
    std::memset(buffer, 0, sizeof buffer);
    finalized = true;
}

unsigned char* MD5::raw_digest() {
    // Zero-filled before the check, so a misuse still returns 16 zero bytes; the caller frees them
    // with delete[].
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
        // A lone zero byte: an empty string that the caller still frees with delete[].
        return new char[1]();
    }
    char* out = new char[33];
    // Each snprintf writes two digits and a terminator within its 3 bytes; the next pair
    // overwrites that terminator, and the last one is set below.
    for (int i = 0; i < 16; ++i) std::snprintf(out + i * 2, 3, "%02x", digest[i]);
    out[32] = 0;
    return out;
}

std::string MD5::hex() {
    // unique_ptr<char[]> frees the new[] array with delete[] once the string has copied it.
    std::unique_ptr<char[]> text(hex_digest());
    return text.get();
}

// Takes a non-const MD5 because hex is not const; an unfinalized digest prints nothing and is
// reported on stderr.
std::ostream& operator<<(std::ostream& out, MD5& md5) { return out << md5.hex(); }

// AT_FDCWD makes openat resolve the path from the current folder, as open would.
std::string md5_file(const std::string& path) { return md5_file(AT_FDCWD, path); }

std::string md5_file(int folder, const std::string& name) {
    // O_NOFOLLOW makes the open fail on a link in the last place, and O_NONBLOCK keeps it from
    // waiting on a FIFO, which md5_fd then refuses as not regular.
    int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // "0" never equals a 32-digit digest, so it cannot pass for one.
    if (fd < 0) return "0";
    std::string digest = md5_fd(fd);
    close(fd);
    return digest;
}

std::string md5_fd(int fd) {
    struct stat st;
    // Only regular files are read, so a device or FIFO cannot stall or feed the loop.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "0";
    // Only a hint; its result is ignored and the reads work the same without it.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Big reads straight into a buffer the digest takes whole: no stream buffer copying, and
    // the buffer still fits the cache next to the transform.
    const size_t chunk_size = 256 * 1024;
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[chunk_size]);
    MD5 md5;
    // pread reads at an explicit offset, so the descriptor's own position is neither used nor
    // moved.
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, chunk.get(), chunk_size, at);
        // An interrupted read is retried at the same offset.
        if (n < 0 && errno == EINTR) continue;
        // Any other failure drops the partial digest and yields "0".
        if (n < 0) return "0";
        if (n == 0) break;
        at += n;
        md5.update(chunk.get(), size_t(n));
    }
    md5.finalize();
    return md5.hex();
}

} // namespace patchling
