// Copy of a link: ports, layer, flags, ends and route; no diagram, no row, no analysis marks.
#include "core/kivLink.h"

std::shared_ptr<kivLink> kivLink::copy() const {
    auto c = create();
    c->setPort(port_);
    c->setOutPort(outPort_);
    c->setLayer(layer_);
    c->setForsedLink(forsedLink_);
    c->setIsEmergencyLink(isEmergencyLink_);
    c->setFrom(from_);
    c->setTo(to_);
    if (count_ > 0) {
        c->confirmCapacity(count_);
        c->copyPoints(points(), count_);
    }
    c->linkChanged();
    return c;
}
