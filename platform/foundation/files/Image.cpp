#include "platform/foundation/files/Image.h"

#include <cairo.h>

#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/ImageLimits.h"
#include "platform/foundation/files/JpegDecoder.h"
#include "platform/foundation/log/Log.h"

namespace platform {

struct Image::Data {
    // Pixels drawn by the program are encoded when their PNG is first asked for (most such
    // images are only ever drawn): `png` is filled once, under `encoded`.
    mutable std::vector<std::uint8_t> png;
    mutable std::once_flag encoded;
    cairo_surface_t* surface = nullptr;
    ~Data() {
        if (surface) cairo_surface_destroy(surface);
    }
};

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->bytes->data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

std::uint32_t pngWord(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Walks the chunk headers (nothing is decompressed): the header chunk comes first and
// declares a picture the limits allow, every chunk fits in the bytes present, and the data
// ends with its end chunk. libpng would otherwise allocate what a chunk or the header
// declares before finding out that the bytes are not there.
bool pngWithinLimits(const std::vector<std::uint8_t>& png, const ImageLimits& limits) {
    if (png.size() > limits.maxBytes) {
        log::warning("PNG data of " + std::to_string(png.size()) + " bytes is larger than images may be.");
        return false;
    }
    constexpr std::size_t kChunkFrame = 12;  // length, type, CRC
    constexpr std::size_t kHeaderLength = 13;
    std::size_t at = sizeof kPngSignature;
    bool first = true;
    while (png.size() - at >= kChunkFrame) {
        const std::uint32_t length = pngWord(png.data() + at);
        const std::uint8_t* type = png.data() + at + 4;
        if (length > png.size() - at - kChunkFrame) return false;  // declares more than is there
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != kHeaderLength) return false;
            const std::uint32_t width = pngWord(type + 4), height = pngWord(type + 8);
            if (!limits.allowsPixels(width, height)) {
                log::warning("A PNG image of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is larger than images may be.");
                return false;
            }
            first = false;
        }
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += kChunkFrame + length;
    }
    return false;
}

cairo_status_t writePng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<std::uint8_t>*>(closure)->insert(
        static_cast<std::vector<std::uint8_t>*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<Image> Image::fromPNG(const std::vector<std::uint8_t>& png, double scale) {
    if (!(scale > 0) || png.size() < sizeof kPngSignature ||
        std::memcmp(png.data(), kPngSignature, sizeof kPngSignature) != 0)
        return std::nullopt;
    if (!pngWithinLimits(png, ImageLimits::current())) return std::nullopt;
    Reader reader{&png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(surface) <= 0 ||
        cairo_image_surface_get_height(surface) <= 0) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Cairo decodes to ARGB32, RGB24 or A8; drawing code reads ARGB32 only.
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                                           cairo_image_surface_get_height(surface));
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        surface = argb;
    }
    auto data = std::make_shared<Data>();
    data->png = png;
    data->surface = surface;
    return Image(std::move(data), scale);
}

std::optional<Image> Image::fromFile(const std::filesystem::path& path, double scale) {
    // Not even read when it is larger than any image may be.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > ImageLimits::current().maxBytes) {
        log::warning("The image file " + path.string() + " is larger than images may be.");
        return std::nullopt;
    }
    auto bytes = FileManager::contents(path.string());
    if (!bytes) return std::nullopt;
    if (looksLikeJPEG(*bytes.value)) return decodeJPEG(*bytes.value, scale);
    return fromPNG(*bytes.value, scale);
}

std::optional<Image> Image::fromCairoSurface(cairo_surface_t* surface, double scale) {
    if (!surface || !(scale > 0) || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0)
        return std::nullopt;
    cairo_surface_flush(surface);
    auto data = std::make_shared<Data>();
    // Keep a private copy of the pixels: the caller may go on drawing into its surface.
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    data->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(data->surface) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    // Row by row, pixel for pixel: painting would apply the source's device scale (an image
    // context at scale 2 would land in the top-left quarter).
    const unsigned char* from = cairo_image_surface_get_data(surface);
    unsigned char* to = cairo_image_surface_get_data(data->surface);
    int fromStride = cairo_image_surface_get_stride(surface), toStride = cairo_image_surface_get_stride(data->surface);
    for (int y = 0; y < h; ++y)
        std::memcpy(to + static_cast<std::ptrdiff_t>(y) * toStride, from + static_cast<std::ptrdiff_t>(y) * fromStride,
                    static_cast<std::size_t>(w) * 4);
    cairo_surface_mark_dirty(data->surface);
    return Image(std::move(data), scale);
}

const std::vector<std::uint8_t>& Image::pngData() const {
    const Data& d = *data_;
    std::call_once(d.encoded, [&d] {
        if (!d.png.empty()) return;
        // The surface is the image's own: nothing draws into it any more.
        if (cairo_surface_write_to_png_stream(d.surface, writePng, &d.png) != CAIRO_STATUS_SUCCESS) {
            d.png.clear();
            log::error("An image could not be encoded as PNG.");
        }
    });
    return d.png;
}

// Atomically, so a failed write never leaves a cut-off PNG in place of an earlier one. Pixels
// that could not be encoded write nothing: an empty file is no picture.
bool Image::writeToFile(const std::filesystem::path& path) const {
    const std::vector<std::uint8_t>& png = pngData();
    return !png.empty() && AtomicFile::write(path.string(), png).ok();
}

int Image::pixelWidth() const { return cairo_image_surface_get_width(data_->surface); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(data_->surface); }
double Image::scale() const { return scale_; }
Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

Rgba8 surfacePixel(cairo_surface_t* s, int x, int y) {
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return {};
    const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    std::uint8_t a = v >> 24;
    if (a == 0) return {};
    auto un = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
    return {un((v >> 16) & 0xff), un((v >> 8) & 0xff), un(v & 0xff), a};
}

Rgba8 Image::pixel(int x, int y) const { return surfacePixel(data_->surface, x, y); }

cairo_surface_t* Image::cairoSurface() const { return data_->surface; }

}  // namespace platform
