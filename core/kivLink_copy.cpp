// Copy of a link (ports, layer, flags, ends and route; no diagram, no row, no analysis marks),
// and taking over another link's state (undo).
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

void kivLink::setupLinkFrom(const std::shared_ptr<kivLink>& other) {
    if (!other || other.get() == this) return;
    // Through the ends' setters, so the holding diagram's index follows.
    setFrom(other->from_);
    setTo(other->to_);
    port_ = other->port_;
    outPort_ = other->outPort_;
    layer_ = other->layer_;
    setCount(0);
    if (other->count_ > 0) {
        confirmCapacity(other->count_);
        copyPoints(other->points(), other->count_);
    }
    forsedLink_ = other->forsedLink_;
    linkChanged();
}
