#include "platform/foundation/files/JpegDecoder.h"

#include <cairo.h>
// jpeglib.h wants FILE and size_t declared first.
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <string>

#include "platform/foundation/files/ImageLimits.h"
#include "platform/foundation/log/Log.h"

namespace platform {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back
// into decodeJPEG, which then frees what it holds and gives nothing.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf back;
    bool truncated;
};

void onError(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    log::warning(std::string("JPEG data could not be read: ") + message);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1);
}

// Warnings about slightly damaged data let the picture through, but a file cut short (which
// libjpeg would fill with grey) counts as damaged.
void onEmit(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(info->err)->truncated = true;
}

}  // namespace

bool looksLikeJPEG(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() > sizeof kJpegSignature && std::memcmp(bytes.data(), kJpegSignature, sizeof kJpegSignature) == 0;
}

std::optional<Image> decodeJPEG(const std::vector<std::uint8_t>& bytes, double scale) {
    if (!looksLikeJPEG(bytes) || !(scale > 0)) return std::nullopt;
    // Limits what a hostile file can make us allocate: the bytes now, the pixels once the
    // header has been read.
    const ImageLimits limits = ImageLimits::current();
    if (bytes.size() > limits.maxBytes) {
        log::warning("JPEG data of " + std::to_string(bytes.size()) + " bytes is larger than images may be.");
        return std::nullopt;
    }
    // Everything the error path frees is declared before setjmp.
    jpeg_decompress_struct info;
    ErrorManager errors;
    cairo_surface_t* volatile surface = nullptr;  // read after a jump back
    std::vector<unsigned char> row;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onEmit;
    errors.truncated = false;
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_decompress(&info);
        if (surface != nullptr) cairo_surface_destroy(surface);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !limits.allowsPixels(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    row.resize(static_cast<std::size_t>(width) * 3);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    while (pixels != nullptr && info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        int y = static_cast<int>(info.output_scanline);
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
        auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            out[x] = 0xFF000000u | (std::uint32_t(row[3 * x]) << 16) | (std::uint32_t(row[3 * x + 1]) << 8) | row[3 * x + 2];
    }
    bool complete = pixels != nullptr && info.output_scanline == info.output_height && !errors.truncated;
    if (complete) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::optional<Image> image;
    if (complete) {
        cairo_surface_mark_dirty(surface);
        image = Image::fromCairoSurface(surface, scale);
    }
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace platform
