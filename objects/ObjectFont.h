#pragma once
// The rule by which an object (or a selection of objects) picks a font from its own face and
// size: the face at the own size (or the default size), else the fallback resized to the
// own size, else the fallback. A size of 0 means none.
#include <cstdint>

#include "core/Vocabulary.h"
#include "platform/graphics/Font.h"

platform::gfx::Font objectFont(const OptString& face, int64_t ownSize, int64_t defaultSize,
                               const platform::gfx::Font& fallback);
