/*
 * Measures the longer text in the given font, an exact fit being enough; a date without a string
 * counts as empty text.
 */
#include "objects/TimingDateText.h"

#include "core/kivObject.h"
#include "platform/graphics/Text.h"

std::string fittedTimingDate(const std::optional<double>& date, double width, const platform::gfx::Font& font) {
    std::string withTime = kivObject::dateString(date, false).value_or("");
    if (platform::gfx::measureText(withTime, font).width <= width) return withTime;
    return kivObject::dateString(date, true).value_or("");
}
