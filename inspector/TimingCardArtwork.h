#pragma once
// The timing card's own images: "smallLock" (a locked date row) and the picker kinds of its
// date rows, "dateModeTime", "dateModeDate", "dateModeDateTime" (drawn a quarter turn right,
// for the control that stands turned a quarter left) and their upright "...Rot" forms for the
// phone's horizontal control. The bundle's file when there is one, else a line glyph.
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"

std::optional<platform::Image> timingCardArtwork(const std::string& name);
