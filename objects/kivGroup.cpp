/*
 * Implements a coloured area of a diagram, a free box or a lane spanning it, whose members are the
 * objects that share its layers and touch its rectangle. Membership is worked out from geometry on
 * demand: kivObjects compares the result with the list remembered in storedObjects_ and tells
 * objects that joined or left. Validation and deletion work from that remembered list instead,
 * without refreshing it. The frame and the fill colour are caches, so code that changes the
 * rectangle must call resetGroup, and code that changes a colour source must clear
 * isFillColorActual_.
 */
#include "objects/kivGroup.h"

#include <algorithm>
#include <unordered_set>

#include "core/ObjectTypes.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"

namespace {

constexpr double kMinLabelWidth = 60;
constexpr double kMinLabelHeight = 30;
constexpr double kLabelMargin = 10;     // the label box sits this far inside the group
constexpr double kLaneSideMargin = 12;  // a lane keeps the diagram's margin
constexpr double kLaneTop = 42;         // ... and stays below the header band
constexpr double kFrameMargin = 20;

// Rectangles that touch along an edge still meet (their intersection is not the null one).
bool meets(const platform::Rect& a, const platform::Rect& b) {
    // On both axes the overlap must not end before it starts, so an object of zero width or height
    // inside the group also counts.
    return std::max(a.minX(), b.minX()) <= std::min(a.maxX(), b.maxX()) &&
           std::max(a.minY(), b.minY()) <= std::min(a.maxY(), b.maxY());
}

}  // namespace

void kivGroup::registerType() {
    objecttypes::addClass<kivGroup>("kivGroup", {
        {ObjectTypeGroup, "Group", LinkClassMaterial, false},
    });
}

void kivGroup::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeGroup;
    gR_ = 10;
    gH_ = 0;
    // The label fills the rectangle less its margins, but the minimum wins here: a width of 200
    // gives 180, and a width of 70 gives 60, not 50.
    numberParm1_ = std::max(rect.width - 2 * kLabelMargin, kMinLabelWidth);
    numberParm2_ = std::max(rect.height - 2 * kLabelMargin, kMinLabelHeight);
    colorRed_ = 0;
    colorGreen_ = 0;
    colorBlue_ = 205.0 / 255.0;
    colorAlpha_ = 0.1;
    altCount_ = ModeBox;
    isFillColorActual_ = false;
    frameRect_ = {};
    storedObjects_.reset();
    girthPath_.reset();
}

bool kivGroup::initWithCoder(platform::KeyedUnarchiver& coder) {
    const bool ok = kivObject::initWithCoder(coder);
    isFillColorActual_ = false;
    return ok;
}

// The argument is ignored, so a group cannot become another kind. The test in holds that keeps
// groups out of groups depends on this type.
void kivGroup::setKivType(int32_t) { kivType_ = ObjectTypeGroup; }

// ---- settings ----

void kivGroup::setDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    kivObject::setDiagramm(d);
    // Lanes take their length from the diagram, so layout runs once the base call has attached
    // one, and not when the diagram is being cleared.
    if (d) layoutGroup();
}

void kivGroup::setAltCount(uint64_t v) {
    if (v == altCount_) return;
    altCount_ = v;
    // A shape change, owed to the file at once; the gesture or card that makes it reports the
    // change once it ends (objectChanged), not at every move.
    markUnsaved();
    // Switching to a lane snaps the rectangle to the diagram. Switching back to a box leaves the
    // lane's rectangle as it is, because layoutGroup adjusts lanes only.
    layoutGroup();
}

void kivGroup::setLabelWidth(double v) {
    if (v == numberParm1_) return;
    numberParm1_ = std::max(v, kMinLabelWidth);
    // The cap comes after the minimum and wins over it: in a group 70 wide the label becomes 50.
    if (numberParm1_ > rect_.width - 2 * kLabelMargin) numberParm1_ = rect_.width - 2 * kLabelMargin;
    markUnsaved();
}

// For a lane this value is the thickness of the label strip, even for a horizontal lane, where the
// strip's thickness runs along x.
void kivGroup::setLabelHeight(double v) {
    if (v == numberParm2_) return;
    numberParm2_ = std::max(v, kMinLabelHeight);
    // A lane's label strip is not bound by the group's height.
    if (altCount_ == ModeBox && numberParm2_ > rect_.height - 2 * kLabelMargin)
        numberParm2_ = rect_.height - 2 * kLabelMargin;
    markUnsaved();
}

// Values are snapped first and limited by the setters afterwards, so a label that hits a limit can
// end up off the grid.
void kivGroup::fitLabelToGird() {
    setLabelWidth(toGirdInterval(static_cast<float>(labelWidth())));
    setLabelHeight(toGirdInterval(static_cast<float>(labelHeight())));
}

void kivGroup::setIsColorMix(bool v) {
    // Stored inverted: the flag is set when mixing is off, so a clear flag means the colours are
    // mixed.
    isFlagA_ = !v;
    setIsNeedSave(true);
    isFillColorActual_ = false;
}

void kivGroup::applyRect(const platform::Rect& r) {
    if (r == rect_) return;
    // The requested rectangle passes through the mode's rules first, so a lane keeps its pinned
    // side and a box cannot become smaller than its label. Members are not told here; the next
    // kivObjects call finds who joined or left.
    rect_ = rectForRect(r);
    resetGroup();
    markUnsaved();
}

// ---- geometry ----

platform::Rect kivGroup::labelRectForRect(const platform::Rect& r) {
    switch (altCount_) {
        case ModeBox:
            // Capped at the size plus the margins (plus, so a small group keeps its label).
            return {r.x + kLabelMargin, r.y + kLabelMargin, std::min(labelWidth(), r.width + 2 * kLabelMargin),
                    std::min(labelHeight(), r.height + 2 * kLabelMargin)};
        // The strip runs down the left edge, so labelHeight serves as its width: 40 gives a strip
        // 40 wide and as high as the lane.
        case ModeHorizontalLane: return {r.x, r.y, labelHeight(), r.height};
        case ModeVerticalLane: return {r.x, r.y, r.width, labelHeight()};
        default: return r;
    }
}

platform::Rect kivGroup::rectForRect(const platform::Rect& r) {
    auto d = diagramm();
    switch (altCount_) {
        case ModeHorizontalLane:
            if (!d) return {kLaneSideMargin, r.y, r.width, r.height};
            return {kLaneSideMargin, r.y, d->rect().width - 2 * kLaneSideMargin, r.height};
        case ModeVerticalLane:
            if (!d) return {r.x, kLaneTop, r.width, r.height};
            // The side margin plus 30 equals kLaneTop, so the lane ends one side margin above the
            // footer. For a diagram 800 high with a footer of 50 the height is 696, from 42 to
            // 738.
            return {r.x, kLaneTop, r.width, d->rect().height - 2 * kLaneSideMargin - 30 - d->footerHeight()};
        default:
            // A box always has room for its label and both margins: a label 180 wide keeps it at
            // least 200 wide.
            return {r.x, r.y, std::max(r.width, labelWidth() + 2 * kLabelMargin),
                    std::max(r.height, labelHeight() + 2 * kLabelMargin)};
    }
}

// Replaces just the position and length along the diagram; the lane's other position and its
// thickness stay. The formulas repeat those in rectForRect, so change both together.
void kivGroup::layoutGroup() {
    auto d = diagramm();
    if (!d) return;
    if (altCount_ == ModeHorizontalLane)
        setRect({kLaneSideMargin, rect_.y, d->rect().width - 2 * kLaneSideMargin, rect_.height});
    else if (altCount_ == ModeVerticalLane)
        setRect({rect_.x, kLaneTop, rect_.width, d->rect().height - 2 * kLaneSideMargin - 30 - d->footerHeight()});
}

platform::Rect kivGroup::frameRect() {
    // A zero width marks the cache as empty. Filling it calls kivObjects, so asking for the frame
    // can also notify objects that joined or left.
    if (frameRect_.width != 0) return frameRect_;
    // The edges are held in single precision while they widen.
    float left = static_cast<float>(rect_.minX()), top = static_cast<float>(rect_.minY());
    float right = static_cast<float>(rect_.maxX()), bottom = static_cast<float>(rect_.maxY());
    if (auto members = kivObjects()) {
        for (const auto& m : *members) {
            const platform::Rect mr = m->rect();
            // An edge moves only when a member comes within the margin of it or crosses it: with a
            // right edge at 300, a member ending at 290 moves it to 310, and one ending at 270
            // leaves it.
            left = std::min(left, static_cast<float>(mr.minX() - kFrameMargin));
            top = std::min(top, static_cast<float>(mr.minY() - kFrameMargin));
            right = std::max(right, static_cast<float>(mr.maxX() + kFrameMargin));
            bottom = std::max(bottom, static_cast<float>(mr.maxY() + kFrameMargin));
        }
    }
    frameRect_ = {left, top, right - left, bottom - top};
    return frameRect_;
}

platform::Rect kivGroup::contentRectFor(const platform::Rect&) {
    if (altCount_ == ModeHorizontalLane) return {};  // its content is drawn turned
    return contentRectInLabel(labelRect());
}

platform::Rect kivGroup::listOrderRect(const platform::Rect& r) {
    if (!isListOrders()) return {};
    const platform::Rect l = labelRectForRect(r);
    constexpr double w = 30, h = 14;
    switch (altCount_) {
        // The badge normally sits above the label, but goes below when the label is near the top.
        // A label at y 100 puts it at 75; one at y 60 and 40 high puts it at 102.
        case ModeBox: return l.y < 72 ? platform::Rect{l.x, l.y + l.height + 2, w, h} : platform::Rect{l.x, l.y - 25, w, h};
        case ModeHorizontalLane: return {l.x + l.width + 4, l.y + 3, w, h};
        case ModeVerticalLane: return {l.x + 3, l.y + l.height + 2, w, h};
        default: return {l.x, l.y, w, h};
    }
}

void kivGroup::extendCanvasWidthAt(double x, double amount) {
    // A group wholly to the right of x moves, and one that x crosses or touches grows. For a group
    // from 100 to 300 and an amount of 50, x 80 moves it to 150, x 100 to 300 widens it to 250,
    // and x 400 changes nothing. A horizontal lane is not widened, since layoutGroup takes its
    // width from the diagram.
    if (rect_.x > x) {
        rect_.x += amount;
    } else if (altCount_ != ModeHorizontalLane && rect_.maxX() >= x) {
        rect_.width += amount;
    } else {
        return;
    }
    objectChanged();
    resetGroup();
}

void kivGroup::extendCanvasHeightAt(double y, double amount) {
    // The same split along y; here the vertical lane is the one not stretched, as its height
    // follows the diagram.
    if (rect_.y > y) {
        rect_.y += amount;
    } else if (altCount_ != ModeVerticalLane && rect_.maxY() >= y) {
        rect_.height += amount;
    } else {
        return;
    }
    objectChanged();
    resetGroup();
}

// ---- membership ----

std::optional<kivGroup::ObjectList> kivGroup::kivObjects() {
    auto d = diagramm();
    // No diagram gives no list at all, which differs from an empty one, and leaves the remembered
    // members untouched.
    if (!d) return std::nullopt;
    auto self = shared_from_this();
    ObjectList members;
    for (const auto& o : d->kivObjects()) {
        if (holds(*o)) members.push_back(o);
    }
    // The first computation has nothing to compare with, so it records the members without telling
    // them.
    if (storedObjects_) {
        std::unordered_set<kivObject*> before;
        before.reserve(storedObjects_->size());
        for (const auto& o : *storedObjects_) before.insert(o.get());
        // Erasing each current member from the old set sorts both lists in one pass: a failed
        // erase is a newcomer, and what remains has left. With A, B before and B, C now, C is told
        // it was added and A that it was removed.
        for (const auto& m : members) {
            if (!before.erase(m.get())) m->addedToGroup(self);
        }
        if (!before.empty()) {
            // Leavers that were deleted from the diagram are not told.
            for (const auto& o : *storedObjects_) {
                if (before.count(o.get()) &&
                    std::find(d->kivObjects().begin(), d->kivObjects().end(), o) != d->kivObjects().end())
                    o->removedFromGroup(self);
            }
        }
    }
    // Replaced after the notifications, so during them storedObjects_ still shows the old members.
    storedObjects_ = members;
    return members;
}

bool kivGroup::holds(const kivObject& obj) const {
    // Groups never contain groups.
    if (&obj == this || obj.kivType() == ObjectTypeGroup) return false;
    // Tests the group's own rectangle and not the wider frameRect, so a frame stretched around its
    // members does not draw in further objects.
    return isCommonLayers(obj) && meets(rect_, obj.rect());
}

std::optional<kivGroup::ObjectList> kivGroup::kivObjectsForLayer(int64_t layer) {
    auto members = kivObjects();
    // Layer -1 stands for all layers. A missing list is passed on as missing, not turned into an
    // empty one.
    if (!members || layer == -1 || members->empty()) return members;
    ObjectList inLayer;
    for (const auto& m : *members) {
        if (m->isInLayer(layer)) inLayer.push_back(m);
    }
    return inLayer;
}

kivGroup::ObjectList kivGroup::membersForPropagation() {
    // Returns a copy of the last known members, so callers can loop over it even if a callback
    // replaces storedObjects_. It may lag behind the geometry; just a group that has no list yet
    // computes one.
    if (storedObjects_) return *storedObjects_;
    return kivObjects().value_or(ObjectList{});
}

void kivGroup::hierarchyReassignStep(TreeWalk&) {
    // Rebuilt without telling former members; every current member inherits again.
    storedObjects_.reset();
    auto self = shared_from_this();
    // With the remembered list cleared, kivObjects sends no notifications itself, so each member
    // is told once, here. Without the reset, newcomers would be told twice.
    for (const auto& m : kivObjects().value_or(ObjectList{})) m->addedToGroup(self);
}

void kivGroup::validateObject() {
    auto self = shared_from_this();
    auto dropForeignAllocation = [&](const std::shared_ptr<kivObject>& m) {
        // An allocation that names another object is dropped from the member; one that names the
        // member itself stays.
        if (auto a = m->allocation(); a && a->object() != m) m->setAllocation(nullptr);
    };
    if (isAssignmentsChanghed()) {
        // Members take over the changed assignments before their allocations are checked, and the
        // group's own base validation follows last.
        for (const auto& m : membersForPropagation()) {
            m->reassignGroup(self);
            dropForeignAllocation(m);
        }
    }
    if (isAllocationsChanghed()) {
        for (const auto& m : membersForPropagation()) dropForeignAllocation(m);
    }
    kivObject::validateObject();
}

void kivGroup::deleteFromBase() {
    // Members are told while the group still has its assignments, before the base deletion. A
    // group without assignments tells nobody.
    if (assignments()) {
        auto self = shared_from_this();
        for (const auto& m : membersForPropagation()) m->removedFromGroup(self);
    }
    kivObject::deleteFromBase();
}

void kivGroup::setIsAssignmentsChanghed(bool v) {
    kivObject::setIsAssignmentsChanghed(v);
    // Cleared whichever value is passed, because the mixed fill depends on the resources of the
    // assignments.
    isFillColorActual_ = false;
}

void kivGroup::colorChanged() {
    kivObject::colorChanged();
    isFillColorActual_ = false;
}

// The remembered members stay on purpose of the comparison in kivObjects: without them the next
// call would treat everyone as already known and tell no one.
void kivGroup::resetGroup() {
    girthPath_.reset();
    frameRect_ = {};
}

// ---- colour ----

void kivGroup::calculateFillColor() {
    if (isFillColorActual_) return;
    fillColorRed_ = colorRed_;
    fillColorGreen_ = colorGreen_;
    fillColorBlue_ = colorBlue_;
    fillColorAlpha_ = colorAlpha_;
    // Set before the early returns, so the plain own colour also counts as a finished result.
    isFillColorActual_ = true;
    if (!isColorMix() || !assignments()) return;
    // Own colour weighted by its alpha, plus each own-assignment resource weighted by its alpha.
    double r = colorRed_ * colorAlpha_, g = colorGreen_ * colorAlpha_, b = colorBlue_ * colorAlpha_;
    double alpha = colorAlpha_;
    int counted = 0;
    for (const auto& a : *assignments()) {
        if (a->subtype() != kivAssignment::kOwn) continue;
        auto res = a->resource();
        // A fully transparent resource adds no colour, and counting it would only thin the
        // averaged alpha.
        if (!res || res->colorAlpha() == 0) continue;
        ++counted;
        r += res->colorAlpha() * res->colorRed();
        g += res->colorAlpha() * res->colorGreen();
        b += res->colorAlpha() * res->colorBlue();
        alpha += res->colorAlpha();
    }
    // Keeps the own colour set above, and avoids dividing by zero when the own alpha is 0 as well.
    if (counted == 0) return;
    fillColorRed_ = r / alpha;
    fillColorGreen_ = g / alpha;
    fillColorBlue_ = b / alpha;
    // The own colour counts as one more source only when it is visible.
    fillColorAlpha_ = alpha / (counted + (colorAlpha_ != 0 ? 1 : 0));
}

// The colour getters compute on demand, so reading all four components mixes the colours once.
double kivGroup::fillColorRed() {
    calculateFillColor();
    return fillColorRed_;
}
double kivGroup::fillColorGreen() {
    calculateFillColor();
    return fillColorGreen_;
}
double kivGroup::fillColorBlue() {
    calculateFillColor();
    return fillColorBlue_;
}
double kivGroup::fillColorAlpha() {
    calculateFillColor();
    return fillColorAlpha_;
}
