/*
 * Encodes a flat-coloured picture to JPEG in memory and saves byte vectors to disk; the two steps
 * are separate, so a test can also save bytes that form no picture.
 */
#pragma once
// Picture files for the tests that pick images: a JPEG of one colour (200, 40, 40) made with
// libjpeg's encoder, and raw bytes written to a file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>

namespace uitest {

inline std::vector<std::uint8_t> jpegSample(int w, int h) {
    jpeg_compress_struct c;
    // Has to outlive `c`, which keeps a pointer to it, and is hooked up before
    // jpeg_create_compress because that call can already report errors. The standard handler ends
    // the process on a fatal one.
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as it grows, so `out` and `size` are final
    // only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[3 * x] = 200;
        row[3 * x + 1] = 40;
        row[3 * x + 2] = 40;
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW r[1] = {row.data()};
        jpeg_write_scanlines(&c, r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    // Destroying the compressor leaves the memory destination's buffer to the caller; the bytes
    // were copied out above.
    std::free(out);
    return bytes;
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace uitest
