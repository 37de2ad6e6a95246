#pragma once
// Pattern colours tiled from the paper images of the bundle. Each is built on first use and
// kept for the process; nothing when its image is missing or unreadable.
#include <optional>

#include "platform/graphics/Paint.h"

std::optional<platform::gfx::Paint> paperColor();
std::optional<platform::gfx::Paint> paperBlueColor();
std::optional<platform::gfx::Paint> paperRedColor();
std::optional<platform::gfx::Paint> paperOrangeColor();
std::optional<platform::gfx::Paint> kraftPaperColor();
