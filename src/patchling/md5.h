// The updater's message digest: MD5 over bytes, streams and files, written as lowercase hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace patchling {

class MD5 {
public:
    /// A fresh digest, ready for update.
    MD5();
    /// Each feeds its whole input (a FILE* is closed at its end) and finalizes.
    explicit MD5(std::istream& stream);
    explicit MD5(std::ifstream& stream);
    explicit MD5(FILE* file);

    /// Feeds bytes; after finalize it reports the misuse on stderr and does nothing.
    void update(const unsigned char* input, size_t length);
    /// Read 1024 bytes at a time to the end; the FILE* overload closes the file at the end.
    void update(std::istream& stream);
    void update(std::ifstream& stream);
    void update(FILE* file);
    /// Pads, appends the bit count and fixes the digest; a second call only reports.
    void finalize();

    /// new[] arrays owned by the caller: 16 bytes, or 32 hex digits and a zero. Before finalize
    /// the misuse is reported and the hex text is empty (the raw bytes all zero).
    unsigned char* raw_digest();
    char* hex_digest();
    /// The hex digest as a string; empty before finalize.
    std::string hex();

    friend std::ostream& operator<<(std::ostream& out, MD5& md5);

private:
    /// Runs n whole 64-byte blocks through the rounds.
    void transform(const unsigned char* blocks, size_t n);

    uint32_t state[4];
    uint64_t count; // bits fed so far
    unsigned char buffer[64];
    unsigned char digest[16];
    bool finalized;
};

/// The digest of a regular file as 32 hex digits; "0" when it is missing, not a regular file
/// (links are not followed) or cannot be read.
std::string md5_file(const std::string& path);
/// The same for a name in an open folder (or AT_FDCWD); the name itself is not followed either.
std::string md5_file(int folder, const std::string& name);
/// The same for an open file, read from its start whatever its offset; "0" unless it is regular.
std::string md5_fd(int fd);

} // namespace patchling
