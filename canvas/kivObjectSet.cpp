/*
 * Moves a selection of objects and links as one body. checkMove only tests an offset and records
 * the members that fail, while moveBy shifts without testing, so a caller that wants no overlap
 * has to check the same offset first. Adding an object recomputes the bounds from all members; a
 * move just shifts them. The diagram is held weakly, and without one the members are moved
 * directly.
 */
#include "canvas/kivObjectSet.h"

#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"

kivObjectSet::kivObjectSet(ObjectList objects, LinkList links)
    : kivObjects_(std::move(objects)), kivLinks_(std::move(links)) {
    checkBounds();
    resetFrame();
}

void kivObjectSet::addObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj || std::find(kivObjects_.begin(), kivObjects_.end(), obj) != kivObjects_.end()) return;
    kivObjects_.push_back(obj);
    checkBounds();
    resetFrame();
}

void kivObjectSet::addLink(const std::shared_ptr<kivLink>& link) {
    if (link) kivLinks_.push_back(link);
}

bool kivObjectSet::checkMove(double dx, double dy) {
    auto d = diagramm_.lock();
    if (!d) return true;
    isWrongChanged_ = false;
    bool failed = false;
    for (const auto& o : kivObjects_) {
        // The members are passed as the skip set, so they do not block one another when one moves
        // onto a neighbour's old place. The loop runs on after a failure to bring the whole list
        // of failing members up to date.
        bool ok = d->checkNewRect(o->rect().offset(dx, dy), o, &kivObjects_);
        bool listed = wrongObjects_ && std::find(wrongObjects_->begin(), wrongObjects_->end(), o) != wrongObjects_->end();
        if (!ok) {
            failed = true;
            if (!listed) {
                if (!wrongObjects_) wrongObjects_.emplace();
                wrongObjects_->push_back(o);
                isWrongChanged_ = true;
            }
        } else if (listed) {
            wrongObjects_->erase(std::remove(wrongObjects_->begin(), wrongObjects_->end(), o), wrongObjects_->end());
            isWrongChanged_ = true;
        }
    }
    if (failed) return false;
    if (wrongObjects_ && !wrongObjects_->empty()) {
        wrongObjects_->clear();
        isWrongChanged_ = true;
    }
    return true;
}

void kivObjectSet::moveBy(double dx, double dy) {
    auto d = diagramm_.lock();
    // Links go first, with all their points. sizeObject then gets the same list, so it leaves
    // their ends alone instead of moving them twice, and takes the rectangle as given without
    // asking getNewRectFor. Links outside the set still have their ends at a member moved there.
    for (const auto& l : kivLinks_) {
        for (int64_t i = 0; i < l->count(); ++i) {
            l->points()[i].point.x += dx;
            l->points()[i].point.y += dy;
        }
        if (l->count() > 0) l->linkChanged();
    }
    for (const auto& o : kivObjects_) {
        platform::Rect moved = o->rect().offset(dx, dy);
        if (d) {
            d->sizeObject(o, moved, false, &kivLinks_);
        } else {
            o->setRect(moved);
            o->setIsNeedSave(true);
        }
    }
    rect_ = rect_.offset(dx, dy);
    bounds_ = bounds_.offset(dx, dy);
    if (wrongObjects_ && !wrongObjects_->empty()) {
        wrongObjects_->clear();
        isWrongChanged_ = true;
    }
    if (d) d->resetGroups();
}

void kivObjectSet::checkBounds() {
    platform::Rect b{};
    for (const auto& o : kivObjects_) b = b.unionWith(o->rect());
    bounds_ = b;
}

void kivObjectSet::resetFrame() { rect_ = bounds_; }
