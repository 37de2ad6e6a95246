#pragma once
// Routes of links as plain values that tests compare and print ((type, x, y) per point), and
// the diagram the canvas geometry tests place their objects in.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"

namespace routecheck {

struct P {
    int64_t type;
    double x, y;
    friend bool operator==(const P&, const P&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const P& p) {
    return os << "(" << p.type << ", " << p.x << ", " << p.y << ")";
}

inline std::vector<P> route(const kivLink& l) {
    std::vector<P> out;
    for (int64_t i = 0; i < l.count(); ++i) out.push_back({l.points()[i].type, l.points()[i].point.x, l.points()[i].point.y});
    return out;
}

inline void setRoute(kivLink& l, const std::vector<P>& ps) {
    std::vector<kivLinkPoint> pts;
    for (const auto& p : ps) pts.push_back({p.type, {p.x, p.y}});
    l.copyPoints(pts.data(), static_cast<int64_t>(pts.size()));
}

// Every segment horizontal or vertical.
inline bool orthogonal(const kivLink& l) {
    for (int64_t i = 0; i + 1 < l.count(); ++i) {
        const platform::Point p = l.points()[i].point, q = l.points()[i + 1].point;
        if (p.x != q.x && p.y != q.y) return false;
    }
    return true;
}

// A large diagram to place objects in: processes without corner insets by default, as the
// worked examples of routes have them.
class DiagramFixture : public ::testing::Test {
protected:
    void SetUp() override { d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 3000, 3000}); }
    std::shared_ptr<kivObject> box(const platform::Rect& r, float gR = 0, float gH = 0) {
        auto o = makeRecord<kivProcess>("P", r);
        o->setGR(gR);
        o->setGH(gH);
        d->addObject(o);
        return o;
    }
    std::shared_ptr<kivDiagramm> d;
};

}  // namespace routecheck
