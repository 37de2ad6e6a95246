// Drawing contract of the base object.
#include "core/kivObject.h"
#include "platform/graphics/Font.h"

// SEAM: kivObject::contentRectFor (the base rule; the drawing feature owns it)
platform::Rect kivObject::contentRectFor(const platform::Rect& r) {
    const double g = gH_;
    return platform::Rect{r.x + 6, r.y + 4.2, r.width - 12 - g, r.height - 12 - g};
}

// SEAM: kivObject::draw (the object types' drawing is not built yet: nothing is drawn)
void kivObject::draw(platform::gfx::Context&, const platform::Rect&) {}

int64_t kivObject::standartNameFontSize() { return 15; }
int64_t kivObject::standartDescriptionFontSize() { return 13; }
int64_t kivObject::standartBoldDescriptionFontSize() { return 13; }

// SEAM: kivObject::standartNameFont (the standard size; the style-level sizes come with the drawing contract)
platform::gfx::Font kivObject::standartNameFont() {
    return platform::gfx::Font::boldSystemFont(static_cast<double>(standartNameFontSize()));
}
// SEAM: kivObject::standartDescriptionFont
platform::gfx::Font kivObject::standartDescriptionFont() {
    return platform::gfx::Font::systemFont(static_cast<double>(standartDescriptionFontSize()));
}
// SEAM: kivObject::standartBoldDescriptionFont
platform::gfx::Font kivObject::standartBoldDescriptionFont() {
    return platform::gfx::Font::boldSystemFont(static_cast<double>(standartBoldDescriptionFontSize()));
}
