#pragma once
// The date a timing strip shows, made to fit its one line: the date with its time when that
// fits the width, else the date alone (drawn cut at its end if even that is too wide). Left to
// wrap, "12/16/26, 9:00 AM" showed only its first line, "12/16/26,".
#include <optional>
#include <string>

#include "platform/graphics/Font.h"

std::string fittedTimingDate(const std::optional<double>& date, double width, const platform::gfx::Font& font);
