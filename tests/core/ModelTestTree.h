#pragma once
// Small in-memory diagrams for the model tests: objects by type and links between them.
#include <memory>
#include <string>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"

namespace modeltest {

inline std::shared_ptr<kivDiagramm> diagram(const std::string& name) {
    return kivDiagramm::diagrammWithName(name, platform::Rect{0, 0, 1024, 954});
}

inline std::shared_ptr<kivObject> add(const std::shared_ptr<kivDiagramm>& d, int32_t type, const std::string& name,
                                      platform::Rect r = {42, 72, 130, 90}) {
    auto o = kivObject::kivObjectByType(type);
    o->setName(name);
    o->setRect(r);
    d->addObject(o, true);
    return o;
}

inline std::shared_ptr<kivLink> connect(const std::shared_ptr<kivDiagramm>& d, const std::shared_ptr<kivObject>& from,
                                        const std::shared_ptr<kivObject>& to) {
    auto l = kivLink::createWithFrom(from, to);
    d->addLink(l);
    return l;
}

// Gives the object a drill-down diagram named after it.
inline std::shared_ptr<kivDiagramm> nest(const std::shared_ptr<kivObject>& o) {
    auto d = diagram(o->name().value_or(""));
    o->setDrillDown(d);
    d->setParent(o);
    return d;
}

}  // namespace modeltest
