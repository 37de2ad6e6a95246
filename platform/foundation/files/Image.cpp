#include "platform/foundation/files/Image.h"

#include <cairo.h>

#include <cstring>
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/JpegDecoder.h"

namespace platform {

struct Image::Data {
    std::vector<std::uint8_t> png;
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
    if (cairo_surface_write_to_png_stream(surface, writePng, &data->png) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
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

const std::vector<std::uint8_t>& Image::pngData() const { return data_->png; }

// Atomically, so a failed write never leaves a cut-off PNG in place of an earlier one.
bool Image::writeToFile(const std::filesystem::path& path) const {
    return AtomicFile::write(path.string(), data_->png).ok();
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
