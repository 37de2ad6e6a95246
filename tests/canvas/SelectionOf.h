#pragma once
// A selection of the given objects of a diagram, framed as the canvas frames one it makes.
#include <initializer_list>
#include <memory>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivObjectSet.h"

namespace canvastest {

inline std::shared_ptr<kivObjectSet> selectionOf(const std::shared_ptr<kivDiagramm>& d,
                                                 std::initializer_list<std::shared_ptr<kivObject>> objects) {
    auto set = kivObjectSet::setFor(d);
    for (const auto& o : objects) set->addObject(o);
    set->resetFrame();
    return set;
}

}  // namespace canvastest
