#pragma once
// The images the card names (tab icons, the form button, the port arrows of link rows): the
// bundle's file when there is one, else a line glyph drawn here at the device's scale.
// Unknown names give nothing.
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"

std::optional<platform::Image> inspectorArtwork(const std::string& name);
