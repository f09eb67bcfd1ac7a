// PNG writing: CRC-32, Adler-32, a small deflate compressor and the PNG chunk layout.
#include "png.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace assetgen {

// Builds PNG files in memory from RGBA images. EncodePng filters each row, runs the filtered rows
// through ZlibCompress and wraps the stream in IHDR, IDAT and IEND chunks, each closed by a Crc32
// of its type and body. ZlibCompress tries one fixed-Huffman deflate block, made by a hash-chain
// matcher writing through BitWriter. It falls back to stored blocks when that block is larger, and
// appends the Adler32 of the input. Negative sizes give an empty pixel buffer, and Set ignores
// points outside the picture.
Image::Image(int w, int h)
    : width(w), height(h), rgba(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4, 0) {}

void Image::Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Rows run top to bottom at 4 bytes a pixel: (2, 1) in a 10-wide image starts at byte (1 * 10
    // + 2) * 4 = 48.
    uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and exit lets a previous result be passed back in to continue the sum.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler) {
    const uint32_t adler_mod = 65521;
    // b is kept in the high 16 bits and a in the low; from the start value 1, the single byte 'a'
    // (97) gives a = 98, b = 98, result 0x00620062.
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the reduction.
    while (size > 0) {
        size_t run = std::min<size_t>(size, 5552);
        size -= run;
        for (size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        data += run;
        a %= adler_mod;
        b %= adler_mod;
    }
    return (b << 16) | a;
}

namespace {

// Deflate packs its fields from the least significant bit up; Huffman codes go in from their
// most significant bit, so they are reversed before packing.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : bytes(out) {}

    // Packs count bits above those waiting in acc and flushes whole bytes; value must fit in count
    // bits, and fewer than 8 bits remain between calls.
    void Bits(uint32_t value, int count) {
        acc |= value << used;
        used += count;
        while (used >= 8) {
            bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
            acc >>= 8;
            used -= 8;
        }
    }

    void Code(uint32_t code, int length) {
        uint32_t reversed = 0;
        // Mirrors the low length bits: code 0b110 of length 3 goes out as 0b011.
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Bits(reversed, length);
    }

    void Align() {
        if (used > 0) Bits(0, 8 - used);
    }

private:
    std::vector<uint8_t>& bytes;
    uint32_t acc = 0;
    int used = 0;
};

// These are deflate's length and distance code tables: each code covers its base up to the next
// base minus one, and the extra bits hold the offset from the base.
const int length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int dist_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                           193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int dist_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void FixedLiteral(BitWriter& bits, int symbol) {
    // Fixed codes: symbols 0-143 take 8 bits, 144-255 take 9, 256-279 take 7 and 280-287 take 8;
    // 'A' (65) becomes 0x71 in 8 bits.
    if (symbol < 144)
        bits.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        bits.Code(0x190 + (symbol - 144), 9);
    else if (symbol < 280)
        bits.Code(symbol - 256, 7);
    else
        bits.Code(0xC0 + (symbol - 280), 8);
}

void FixedMatch(BitWriter& bits, int length, int distance) {
    int l = 28;
    while (length_base[l] > length) --l;
    FixedLiteral(bits, 257 + l);
    if (length_extra[l]) bits.Bits(static_cast<uint32_t>(length - length_base[l]), length_extra[l]);
    int d = 29;
    while (dist_base[d] > distance) --d;
    // Distance 6 gives code 4 (base 5) and one extra bit holding 1; fixed distance codes are all 5
    // bits.
    bits.Code(static_cast<uint32_t>(d), 5);
    if (dist_extra[d]) bits.Bits(static_cast<uint32_t>(distance - dist_base[d]), dist_extra[d]);
}

// One fixed-Huffman block over the whole input: hash chains find earlier copies, and a match
// is deferred by one byte when the next position starts a longer one.
std::vector<uint8_t> DeflateFixed(const uint8_t* data, size_t size) {
    // Positions are stored as int, and prev reuses its slots by position modulo the window.
    const int window_size = 32768, min_match = 3, max_match = 258, hash_bits = 15, max_chain = 96;
    const int window_mask = window_size - 1;
    std::vector<int> head(size_t{1} << hash_bits, -1), prev(window_size, -1);
    auto hash = [&](size_t i) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        return static_cast<size_t>((v * 2654435761u) >> (32 - hash_bits));
    };
    auto insert = [&](size_t i) {
        if (i + min_match > size) return;
        size_t h = hash(i);
        prev[i & window_mask] = head[h];
        head[h] = static_cast<int>(i);
    };
    // Chains only ever point backwards; an entry further than the window is stale and ends the walk.
    auto find = [&](size_t i, int& distance) {
        distance = 0;
        if (i + min_match > size) return 0;
        // limit caps the match at 258 bytes and at what remains of the input, so the comparison
        // never runs past the end.
        int limit = static_cast<int>(std::min<size_t>(max_match, size - i));
        int best = 0;
        int chain = max_chain;
        // The walk ends at an empty slot (-1), at a candidate more than 32768 bytes back, or after
        // 96 candidates.
        for (int cand = head[hash(i)]; cand >= 0 && i - static_cast<size_t>(cand) <= size_t(window_size) && chain-- > 0;
             cand = prev[cand & window_mask]) {
            const uint8_t* a = data + cand;
            const uint8_t* b = data + i;
            // A candidate whose byte at offset best differs cannot beat the current best, so it is
            // rejected without a full compare.
            if (a[best] != b[best]) continue;
            int len = 0;
            while (len < limit && a[len] == b[len]) ++len;
            if (len > best) {
                best = len;
                distance = static_cast<int>(i - static_cast<size_t>(cand));
                if (len == limit) break;
            }
        }
        // A short match far back costs as much as its literals.
        if (best < min_match || (best == min_match && distance > 4096)) return 0;
        return best;
    };

    std::vector<uint8_t> out;
    out.reserve(size / 2 + 16);
    BitWriter bits(out);
    bits.Bits(1, 1); // last block
    bits.Bits(1, 2); // fixed Huffman codes
    size_t i = 0;
    while (i < size) {
        int distance = 0;
        int length = find(i, distance);
        // Position i is inserted before the look-ahead, so the search at i + 1 can find a copy
        // starting at i.
        insert(i);
        if (length > 0 && length < max_match && i + 1 < size) {
            int next_distance = 0;
            // Lengths 4 at i and 6 at i + 1 send data[i] out as a literal and take up the 6-byte
            // match on the next pass, unless i + 2 beats it.
            if (find(i + 1, next_distance) > length) {
                FixedLiteral(bits, data[i]);
                ++i;
                continue;
            }
        }
        if (length > 0) {
            FixedMatch(bits, length, distance);
            // The covered positions are hashed too, so later matches can point into this copy.
            for (int k = 1; k < length; ++k) insert(i + k);
            i += length;
        } else {
            FixedLiteral(bits, data[i]);
            ++i;
        }
    }
    FixedLiteral(bits, 256);
    bits.Align();
    return out;
}

std::vector<uint8_t> DeflateStored(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    size_t pos = 0;
    do {
        // Stored blocks hold at most 65535 bytes; when size is 0, the do-while still emits one
        // empty final block.
        size_t run = std::min<size_t>(size - pos, 65535);
        bool last = pos + run == size;
        out.push_back(last ? 1 : 0); // BFINAL, BTYPE 00, then padding to the byte
        out.push_back(static_cast<uint8_t>(run & 0xFF));
        out.push_back(static_cast<uint8_t>(run >> 8));
        out.push_back(static_cast<uint8_t>(~run & 0xFF));
        out.push_back(static_cast<uint8_t>((~run >> 8) & 0xFF));
        out.insert(out.end(), data + pos, data + pos + run);
        pos += run;
    } while (pos < size);
    return out;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    // The length counts only the body, while the CRC covers type and body.
    PutBE32(out, static_cast<uint32_t>(body.size()));
    size_t crc_from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, Crc32(out.data() + crc_from, out.size() - crc_from));
}

int Paeth(int a, int b, int c) {
    // Picks whichever of a, b and c is nearest a + b - c, ties going to a and then b: a = 10, b =
    // 20, c = 15 gives p = 15 and returns c.
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

} // namespace

std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size) {
    std::vector<uint8_t> body = DeflateFixed(data, size);
    // The limit is the stored form's exact size, 5 header bytes per 65535-byte block; for empty
    // input the 2-byte fixed block beats 5 bytes stored.
    if (body.size() > size + 5 * (size / 65535 + 1)) body = DeflateStored(data, size);
    std::vector<uint8_t> out;
    out.reserve(body.size() + 6);
    out.push_back(0x78); // deflate, 32 KiB window
    out.push_back(0x01); // no dictionary; makes the header a multiple of 31
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, Adler32(data, size));
    return out;
}

bool EncodePng(const Image& image, std::vector<uint8_t>& out) {
    out.clear();
    // out is cleared first, so it is empty whenever false is returned.
    if (image.width <= 0 || image.height <= 0) return false;
    const size_t stride = static_cast<size_t>(image.width) * 4;
    if (image.rgba.size() != stride * static_cast<size_t>(image.height)) return false;

    // Each row gets the filter whose output has the smallest sum of magnitudes, the usual
    // cheap guess at what compresses best.
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<size_t>(image.height));
    std::vector<uint8_t> candidate(stride), best(stride);
    const std::vector<uint8_t> zero_row(stride, 0);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.rgba[static_cast<size_t>(y) * stride];
        const uint8_t* up = y > 0 ? row - stride : zero_row.data();
        long best_cost = -1;
        int best_filter = 0;
        for (int filter = 0; filter < 5; ++filter) {
            long cost = 0;
            for (size_t i = 0; i < stride; ++i) {
                // Neighbours are 4 bytes back, the same channel of the previous pixel, and 0
                // before the first pixel.
                int left = i >= 4 ? row[i - 4] : 0;
                int upper_left = i >= 4 ? up[i - 4] : 0;
                int predicted = 0;
                switch (filter) {
                case 1: predicted = left; break;
                case 2: predicted = up[i]; break;
                case 3: predicted = (left + up[i]) / 2; break;
                case 4: predicted = Paeth(left, up[i], upper_left); break;
                default: break;
                }
                uint8_t v = static_cast<uint8_t>(row[i] - predicted);
                candidate[i] = v;
                // Bytes count as signed: 3 and 253 both cost 3.
                cost += v < 128 ? v : 256 - v;
            }
            // Strict less-than keeps the lowest-numbered filter on a tie. The swap moves the
            // winner into best without copying, and the next filter fully rewrites candidate.
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best_filter = filter;
                best.swap(candidate);
            }
        }
        raw.push_back(static_cast<uint8_t>(best_filter));
        raw.insert(raw.end(), best.begin(), best.end());
    }

    static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(png_signature, png_signature + 8);
    std::vector<uint8_t> header;
    PutBE32(header, static_cast<uint32_t>(image.width));
    PutBE32(header, static_cast<uint32_t>(image.height));
    header.push_back(8); // bits per channel
    header.push_back(6); // RGBA
    header.push_back(0); // deflate
    header.push_back(0); // adaptive filtering
    header.push_back(0); // not interlaced
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", ZlibCompress(raw.data(), raw.size()));
    PutChunk(out, "IEND", {});
    return true;
}

} // namespace assetgen
