// Ports: where links meet an object's outline, on which side a point lies, and the links that
// enter and leave the object in its diagram.
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivLink.h"

namespace {

// Side codes: the edge's kind and its direction.
constexpr int64_t kSideTop = int64_t{PortSideTopOrBottom} | DirectionTop;
constexpr int64_t kSideBottom = int64_t{PortSideTopOrBottom} | DirectionBottom;
constexpr int64_t kSideLeft = int64_t{PortSideLeftOrRight} | DirectionLeft;
constexpr int64_t kSideRight = int64_t{PortSideLeftOrRight} | DirectionRight;

// The 10-point grid whose origin is 12, halves rounded away from zero.
double snapToGrid(double v) { return std::round((v - 12.0) / 10.0) * 10.0 + 12.0; }

// Lower limit first: on an edge shorter than its margins the upper limit wins.
double limit(double v, double lo, double hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

}  // namespace

platform::Point kivObject::portFor(const platform::Point& p) const {
    const double x = rect_.x, y = rect_.y, w = rect_.width, h = rect_.height;
    const double r = gR_, g = gH_;
    const double dl = std::fabs(x - p.x), dr = std::fabs(x + w - p.x);
    const double dt = std::fabs(y - p.y), db = std::fabs(y + h - p.y);
    const double dh = dl < dr ? dl : dr;
    const double dv = dt < db ? dt : db;
    const double d = dh < dv ? dh : dv;
    if (d == dt) return {snapToGrid(limit(p.x, x + r, x + w - r - g)), y};
    if (d == db) return {snapToGrid(limit(p.x, x + r + g, x + w - r)), y + h};
    if (d == dl) return {x, snapToGrid(limit(p.y, y + r, y + h - r - g))};
    return {x + w, snapToGrid(limit(p.y, y + r + g, y + h - r))};
}

platform::Point kivObject::outPortFor(const platform::Point& p) { return portFor(p); }
platform::Point kivObject::inPortFor(const platform::Point& p) { return portFor(p); }

int64_t kivObject::portFlags(const platform::Point& p, const platform::Rect& r) {
    if (p.y == r.y) return kSideTop;
    if (p.y == r.y + r.height) return kSideBottom;
    if (p.x == r.x) return kSideLeft;
    if (p.x == r.x + r.width) return kSideRight;
    return 0;
}

bool kivObject::scaleInPorts() { return haveDrillDown(); }
bool kivObject::scaleOutPorts() { return haveDrillDown(); }

void kivObject::checkLink(const std::shared_ptr<kivLink>&) {}

bool kivObject::isHaveTOCMark() { return isTOCNoETWarn_ || isTOCCriticalPath_ || isTOCNeedBuffer_; }

void kivObject::clearTOCMarks() {
    for (bool* mark : {&isTOCNoETWarn_, &isTOCCriticalPath_, &isTOCNeedBuffer_}) {
        if (!*mark) continue;
        *mark = false;
        parmChanged();
    }
}

namespace {

enum class End { From, To };

// Links of the object's loaded diagram that end at it on `end`; with `flowOnly`, links whose
// other end is skip-class are left out. Counting goes through the same walk.
template <class Visit>
void forLinks(kivObject& self, const std::shared_ptr<kivDiagramm>& d, End end, bool flowOnly, Visit visit) {
    if (!d) return;
    for (const auto& link : end == End::To ? d->linksTo(&self) : d->linksFrom(&self)) {
        const auto& other = end == End::To ? link->from() : link->to();
        if (flowOnly && other && other->isSkipClass()) continue;
        visit(link);
    }
}

std::vector<std::shared_ptr<kivLink>> collect(kivObject& self, const std::shared_ptr<kivDiagramm>& d, End end,
                                              bool flowOnly) {
    std::vector<std::shared_ptr<kivLink>> out;
    out.reserve(5);
    forLinks(self, d, end, flowOnly, [&out](const std::shared_ptr<kivLink>& l) { out.push_back(l); });
    return out;
}

int64_t count(kivObject& self, const std::shared_ptr<kivDiagramm>& d, End end, bool flowOnly) {
    int64_t n = 0;
    forLinks(self, d, end, flowOnly, [&n](const std::shared_ptr<kivLink>&) { ++n; });
    return n;
}

}  // namespace

std::vector<std::shared_ptr<kivLink>> kivObject::inputs() {
    if (isSkipClass()) return {};
    return collect(*this, diagramm_.lock(), End::To, true);
}

std::vector<std::shared_ptr<kivLink>> kivObject::outputs() {
    if (isSkipClass()) return {};
    return collect(*this, diagramm_.lock(), End::From, true);
}

int64_t kivObject::numInputs() { return isSkipClass() ? 0 : count(*this, diagramm_.lock(), End::To, true); }
int64_t kivObject::numOutputs() { return isSkipClass() ? 0 : count(*this, diagramm_.lock(), End::From, true); }

std::vector<std::shared_ptr<kivLink>> kivObject::inputsFull() { return collect(*this, diagramm_.lock(), End::To, false); }
std::vector<std::shared_ptr<kivLink>> kivObject::outputsFull() {
    return collect(*this, diagramm_.lock(), End::From, false);
}
int64_t kivObject::numInputsFull() { return count(*this, diagramm_.lock(), End::To, false); }
int64_t kivObject::numOutputsFull() { return count(*this, diagramm_.lock(), End::From, false); }
