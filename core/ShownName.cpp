/*
 * The object overload feeds the text one, which alone decides the fallback.
 */
#include "core/ShownName.h"

#include "core/kivObject.h"

ShownName shownName(const std::string& name, int32_t type) {
    if (!name.empty()) return ShownName{name, false};
    return ShownName{kivObject::kivTypeDescription(type), true};
}

// A missing name counts as empty.
ShownName shownName(const kivObject& obj) { return shownName(obj.name().value_or(std::string()), obj.kivType()); }
