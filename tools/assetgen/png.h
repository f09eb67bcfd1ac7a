// PNG writing for the asset generator: checksums, a zlib stream and RGBA 8-bit images.
// Self-contained (standard library only), so it can be reused by any tool or test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

/// An 8-bit RGBA picture, rows top to bottom, 4 bytes a pixel, straight (not premultiplied) alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes

    Image() = default;
    Image(int w, int h); // fully transparent
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
};

/// CRC-32 (the polynomial PNG and zip use); pass a previous result to continue a running sum.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

/// Adler-32 as zlib defines it; pass a previous result to continue (start value 1).
uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

/// A complete zlib stream (header, deflate data, Adler-32) holding the given bytes.
/// Compresses with LZ77 and the fixed Huffman codes, falling back to stored blocks when that
/// would be larger; the result depends only on the input.
std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size);

/// Encodes a non-interlaced RGBA 8-bit PNG file. False (and out left empty) when the picture
/// has no pixels or its buffer does not match its size.
bool EncodePng(const Image& image, std::vector<uint8_t>& out);

} // namespace assetgen
