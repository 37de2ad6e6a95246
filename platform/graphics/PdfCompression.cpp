#include "platform/graphics/PdfCompression.h"

#include <zlib.h>

namespace {

thread_local bool fastDeflate = false;
constexpr int kPdfLevel = 2;

}  // namespace

namespace platform::gfx {

FastPdfDeflate::FastPdfDeflate() : outer_(!fastDeflate) { fastDeflate = true; }

FastPdfDeflate::~FastPdfDeflate() {
    if (outer_) fastDeflate = false;
}

}  // namespace platform::gfx

// zlib's deflateInit is this call; it is deflateInit2_ with zlib's defaults for the rest, as
// zlib itself implements it.
extern "C" int deflateInit_(z_streamp strm, int level, const char* version, int streamSize) {
    if (fastDeflate && level == Z_DEFAULT_COMPRESSION) level = kPdfLevel;
    return deflateInit2_(strm, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}
