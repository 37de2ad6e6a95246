#pragma once
// The images the file manager names: the icons of the file kinds ("lntFile", "PlenvioCube",
// "reportsCube", "ganttCube", "blankCube", 30 x 30, in colour) and its button glyphs
// ("actShare", "dveMinus", "dveDrillDown", 22 x 22, template images tinted by the buttons),
// drawn at the device's scale. Unknown names give nothing.
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"

std::optional<platform::Image> fileArtwork(const std::string& name);
