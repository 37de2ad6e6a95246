#pragma once
// The zlib level of the streams cairo compresses while a PDF context writes its pages.
//
// Cairo deflates every page's content at zlib's default level (6), which on a printed Gantt
// page costs a fifth of the page. While a FastPdfDeflate lives on a thread, a stream that
// cairo (or anything else on that thread) opens at the default level is opened at level 2
// instead: the same content, a fifth of the deflate time, some 15 % more bytes. Other threads
// and explicit levels are untouched. PdfCompression.cpp does it by putting the program's own
// deflateInit_ in front of zlib's.
namespace platform::gfx {

class FastPdfDeflate {
public:
    FastPdfDeflate();
    ~FastPdfDeflate();
    FastPdfDeflate(const FastPdfDeflate&) = delete;
    FastPdfDeflate& operator=(const FastPdfDeflate&) = delete;

private:
    bool outer_;
};

}  // namespace platform::gfx
