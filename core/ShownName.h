#pragma once
// What a screen shows where it names an object: the object's name, or for an object without
// one the name of its type, set apart in grey so that it does not read as a name the user
// gave. Rows of unnamed objects (two time buffers, three triggers) are then told apart by
// what they are. The outline, the pickers, the link rows and the other places that name an
// object take it from here.
#include <cstdint>
#include <string>

#include "platform/graphics/Color.h"

class kivObject;

struct ShownName {
    std::string text;
    // The text is the type's name: the object has no name.
    bool isTypeName = false;

    // The grey a type's name is shown in.
    static platform::gfx::Color typeNameColor() { return platform::gfx::Color::white(0.6); }
    // `named` for a name, the grey for a type's name.
    platform::gfx::Color color(const platform::gfx::Color& named) const { return isTypeName ? typeNameColor() : named; }
};

// From a name as a list row keeps it (empty: none) and the object's type code.
ShownName shownName(const std::string& name, int32_t type);
ShownName shownName(const kivObject& obj);
