// While a PDF context writes, streams opened at zlib's default level are deflated at the fast
// level; anywhere else, and at an explicit level, zlib behaves as its own.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/PdfCompression.h"

using platform::gfx::FastPdfDeflate;

namespace {

// Some text that compresses differently at different levels: a page's worth of operators.
std::string pageLikeText() {
    std::string text;
    for (int i = 0; i < 4000; ++i) {
        text += std::to_string(i % 613) + "." + std::to_string(i * 7 % 1000) + " " + std::to_string(i * 13 % 792) +
                (i % 3 == 0 ? " m " : i % 3 == 1 ? " l " : " c\n");
    }
    return text;
}

std::vector<unsigned char> deflated(const std::string& text, bool throughDeflateInit, int level) {
    z_stream z{};
    const int status = throughDeflateInit ? deflateInit(&z, level)
                                          : deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    EXPECT_EQ(status, Z_OK);
    std::vector<unsigned char> out(deflateBound(&z, text.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(PdfCompression, DefaultLevelIsFastOnlyWhileWritingOnThisThread) {
    const std::string text = pageLikeText();
    const auto level6 = deflated(text, false, 6), level2 = deflated(text, false, 2);
    ASSERT_NE(level6, level2);
    EXPECT_EQ(deflated(text, true, Z_DEFAULT_COMPRESSION), level6);
    {
        FastPdfDeflate fast;
        {
            FastPdfDeflate nested;
        }
        // Still inside the outer scope after a nested one ends.
        EXPECT_EQ(deflated(text, true, Z_DEFAULT_COMPRESSION), level2);
        // An explicit level is kept.
        EXPECT_EQ(deflated(text, true, 6), level6);
        std::vector<unsigned char> other;
        std::thread([&] { other = deflated(text, true, Z_DEFAULT_COMPRESSION); }).join();
        EXPECT_EQ(other, level6);
    }
    EXPECT_EQ(deflated(text, true, Z_DEFAULT_COMPRESSION), level6);
}

}  // namespace
