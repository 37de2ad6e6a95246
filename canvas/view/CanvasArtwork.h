#pragma once
// The images the canvas and its sheets name: the analysis marks ("tocWarnET.png",
// "tocWarnBuff.png" and their "On" forms, 50 x 50 points, coloured) and the add-from-text
// layouts ("textModeOne.png" and the like, 22 x 22 line glyphs). The bundle's file when there
// is one, else drawn here at the device's scale.
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"

std::optional<platform::Image> canvasArtwork(const std::string& name);
