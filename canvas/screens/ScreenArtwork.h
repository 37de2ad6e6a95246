#pragma once
// The images the main screens name (toolbar buttons, edit-mode segments, the pad's hide
// button): the bundle's file when there is one, else a line glyph drawn here, at the device's
// scale. They are template images: only their alpha counts, the bar tints them.
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"

std::optional<platform::Image> screenArtwork(const std::string& name);
