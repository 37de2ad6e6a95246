// Port positions for the router, and new routed links.
#include "core/geometry/PortBand.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"

namespace {

constexpr double kPortStep = 10;

}  // namespace

// Tries grid positions outward from the middle of the side's band, to one end and then the other,
// and returns the first that no link of the object occupies. A null object gives a default point.
platform::Point kivDiagramm::findPort(int64_t side, const std::shared_ptr<kivObject>& obj, int64_t directions) {
    if (!obj) return {};
    const PortBand band = PortBand::of(*obj, side);
    const LinkList in = obj->inputsFull();
    const LinkList out = obj->outputsFull();
    const float m = static_cast<float>(band.lo + (band.hi - band.lo) / 2);
    const double c = kivObject::toGird(m);
    // Ports spread from the middle, first toward the other end: left on a top or bottom
    // side, up on a left or right one.
    const int64_t deciding = band.alongX() ? DirectionLeft : DirectionTop;
    auto clear = [&](double v) { return isClearPortPoint(band.at(v), in, out); };
    double s;
    // The bit in directions picks both the start and the end tried first. With m at 104 and c at
    // 100, the search starts at 110 and goes up without the bit, but starts at 100 and goes down
    // with it.
    if ((directions & deciding) == 0) {
        s = m > c ? c + kPortStep : c;
        for (double v = s; v <= band.hi; v += kPortStep)
            if (clear(v)) return band.at(v);
        if (s >= band.lo)
            for (double v = s; v >= band.lo; v -= kPortStep)
                if (clear(v)) return band.at(v);
    } else {
        s = m < c ? c - kPortStep : c;
        if (s >= band.lo)
            for (double v = s; v >= band.lo; v -= kPortStep)
                if (clear(v)) return band.at(v);
        for (double v = s; v <= band.hi; v += kPortStep)
            if (clear(v)) return band.at(v);
    }
    // With no free step the start position is returned, so ports can coincide.
    return band.at(s);
}

// Links into the object are compared by their last point and links out of it by their first, with
// exact equality; links without points block nothing.
bool kivDiagramm::isClearPortPoint(const platform::Point& p, const LinkList& in, const LinkList& out) {
    for (const auto& l : in)
        if (l->count() > 0 && l->points()[l->count() - 1].point == p) return false;
    for (const auto& l : out)
        if (l->count() > 0 && l->points()[0].point == p) return false;
    return true;
}

// Missing ends or a link from an object to itself give null. The link joins the diagram before its
// route is built.
std::shared_ptr<kivLink> kivDiagramm::linkFrom(const std::shared_ptr<kivObject>& from,
                                               const std::shared_ptr<kivObject>& to) {
    if (!from || !to || from == to) return nullptr;
    auto link = kivLink::createWithFrom(from, to);
    addNewLink(link);
    link->buildLink();
    return link;
}
