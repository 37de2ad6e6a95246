#pragma once
// Fixed-point printing of doubles as C's "%.Nf" gives it, without its long arithmetic.
//
// Cairo's PDF writer prints every coordinate, width and colour of a page through
// snprintf("%.*f") / ("%f"), and glibc formats each of those with multi-precision arithmetic
// (some 2,500 instructions a number: a third of a printed Gantt page). PdfNumbers.cpp puts
// the program's own __snprintf_chk in front of glibc's for those formats only; every other
// format, and every case below that is not exact, goes on to glibc's. The text is the same
// byte for byte: the double's exact binary value, rounded half to even at the last digit,
// with its sign (also "-0.000"), in the "C" decimal point.
#include <cstddef>

namespace platform::gfx {

// Writes "%.<precision>f" of `value` into out (no terminator) and gives its length, or -1
// where this cannot be exact (not finite, |value| >= 1e15, precision over 18): the caller
// then asks the C library. `out` holds at least 40 characters.
int formatFixed(double value, int precision, char* out);

// Called by the PDF context so that every program writing PDF links the printer in.
bool pdfNumbersLinked();

// While one lives on a thread, the C form of numbers (rounding to nearest, '.' as the decimal
// point) is checked once, when it begins, instead of at every number printed on that thread;
// and localeconv() there answers a copy taken then, as cairo asks for it before every number.
// Cairo writing a page changes neither the rounding mode nor the locale. Scopes nest.
class PdfNumberScope {
public:
    PdfNumberScope();
    ~PdfNumberScope();
    PdfNumberScope(const PdfNumberScope&) = delete;
    PdfNumberScope& operator=(const PdfNumberScope&) = delete;
};

}  // namespace platform::gfx
