#pragma once
// Shaped text, shared by the contexts (draw) and measureText (measure), so both agree to the
// last fraction. Internal to platform/graphics.
#include <memory>
#include <string>

#include "platform/graphics/Text.h"

typedef struct _PangoLayout PangoLayout;

namespace platform::gfx {

struct LaidOutText {
    PangoLayout* layout = nullptr;  // owned
    Size size;                      // the size used, as drawText returns it
    double drawnHeight = 0;         // lines below this are not drawn
    bool clipToBox = false;         // Clip mode: clip to the box given
    ~LaidOutText();
};

// Cached per thread. `box` is the rectangle's size (or the measuring constraint).
std::shared_ptr<const LaidOutText> layoutText(const std::string& text, const Font& font, Size box,
                                              TextAlignment alignment, LineBreakMode mode);
std::shared_ptr<const LaidOutText> layoutText(const AttributedText& text, Size box, TextAlignment alignment,
                                              LineBreakMode mode);

// `text` with damaged UTF-8 (and NULs) made valid: bad bytes become U+FFFD. Pango and
// cairo's tags take valid UTF-8 only.
std::string validText(const std::string& text);

}  // namespace platform::gfx
