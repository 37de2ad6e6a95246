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
    takeRoute(other->from_, other->to_, other->port_, other->outPort_, other->layer_, other->forsedLink_, other->points(),
              other->count_);
}

kivLinkRoute kivLink::route(std::pmr::memory_resource* memory) const {
    kivLinkRoute r{from_, to_, port_, outPort_, layer_, forsedLink_, std::pmr::vector<kivLinkPoint>(memory)};
    r.points.assign(points_.begin(), points_.begin() + count_);
    return r;
}

void kivLink::setupLinkFrom(const kivLinkRoute& route) {
    takeRoute(route.from, route.to, route.port, route.outPort, route.layer, route.forsedLink, route.points.data(),
              static_cast<int64_t>(route.points.size()));
}

void kivLink::takeRoute(const std::shared_ptr<kivObject>& from, const std::shared_ptr<kivObject>& to, uint64_t port,
                        uint64_t outPort, uint64_t layer, bool forsedLink, const kivLinkPoint* points, int64_t count) {
    // Through the ends' setters, so the holding diagram's index follows.
    setFrom(from);
    setTo(to);
    port_ = port;
    outPort_ = outPort;
    layer_ = layer;
    setCount(0);
    if (count > 0) {
        confirmCapacity(count);
        copyPoints(points, count);
    }
    forsedLink_ = forsedLink;
    linkChanged();
}
