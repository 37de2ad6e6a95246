// Copies of a diagram: a new diagram with copies of its objects, links and layers, the copied
// links joining the copied objects, and the drill-downs copied all the way down.
//
// The copy walks down the drill-downs on a stack of its own, one frame per diagram being
// copied, so a chain thousands of levels deep costs no call stack. Invariant: a frame's
// members are copied in their order; a member with a drill-down waits, cloned but not yet
// finished, until the frame above it (its drill-down's copy) is complete, exactly as the
// recursive copy finished it.
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"

#include <unordered_map>
#include <vector>

namespace kivDiagramm_copy {

struct Frame {
    std::shared_ptr<kivDiagramm> source;
    std::shared_ptr<kivDiagramm> made;
    size_t next = 0;  // the next member of source to copy
    // Each original member to its copy; the copied links then take the copies as their ends.
    std::unordered_map<const kivObject*, std::shared_ptr<kivObject>> copies;
    // The member whose drill-down the frame above copies, and its unfinished clone.
    std::shared_ptr<kivObject> waiting, waitingCopy;
};

}  // namespace kivDiagramm_copy

std::shared_ptr<kivObject> kivDiagramm::copy() { return copyDiagramm(); }

// The diagram's own clone and its links; the members follow one by one.
std::shared_ptr<kivDiagramm> kivDiagramm::copyDiagrammStart() {
    auto made = std::dynamic_pointer_cast<kivDiagramm>(kivObject::copy());
    if (!made) return nullptr;
    for (const auto& link : kivLinks_) {
        auto c = link->copy();
        c->setDiagramm(made);
        made->appendLink(c);
    }
    return made;
}

void kivDiagramm::copyDiagrammAddMember(const std::shared_ptr<kivObject>& c) {
    appendMember(c);
    c->setDiagramm(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
}

// Joins the copied links to the copied members and copies the layers.
void kivDiagramm::copyDiagrammFinish(const std::shared_ptr<kivDiagramm>& made,
                                     const std::unordered_map<const kivObject*, std::shared_ptr<kivObject>>& copies) {
    const LinkList links = made->kivLinks_.toVector();
    for (const auto& link : links) {
        auto from = copies.find(link->from().get());
        if (from != copies.end()) link->setFrom(from->second);
        auto to = copies.find(link->to().get());
        if (to != copies.end()) link->setTo(to->second);
    }
    if (kivLayers_) {
        LayerList layers;
        layers.reserve(kivLayers_->size());
        for (const auto& l : *kivLayers_) {
            auto c = l->copy();
            c->setObject(made);
            layers.push_back(c);
        }
        made->kivLayers_ = std::move(layers);
    }
}

std::shared_ptr<kivDiagramm> kivDiagramm::copyDiagramm() {
    using kivDiagramm_copy::Frame;
    std::vector<Frame> stack;
    auto start = [&stack](const std::shared_ptr<kivDiagramm>& source) {
        Frame f;
        f.source = source;
        f.made = source->copyDiagrammStart();
        if (f.made) f.copies.reserve(source->kivObjects_.size());
        stack.push_back(std::move(f));
    };
    // A member's copy is complete: it joins the copy of its diagram.
    auto adopt = [](Frame& f, const std::shared_ptr<kivObject>& original, const std::shared_ptr<kivObject>& c) {
        f.made->copyDiagrammAddMember(c);
        f.copies.emplace(original.get(), c);
    };

    start(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
    std::shared_ptr<kivDiagramm> made;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.made && f.next < f.source->kivObjects_.size()) {
            const auto o = f.source->kivObjects_[f.next++];
            // A member that is a diagram itself is copied whole, by its own copy.
            if (std::dynamic_pointer_cast<kivDiagramm>(o)) {
                if (auto c = o->copy()) adopt(f, o, c);
                continue;
            }
            auto c = o->copyBegin();
            if (!c) continue;
            auto inner = o->haveDrillDown() ? o->drillDown() : nullptr;
            if (!inner) {
                o->copyEnd(c);
                adopt(f, o, c);
                continue;
            }
            f.waiting = o;
            f.waitingCopy = c;
            start(inner);  // f is not used past this point: the stack may have moved
            continue;
        }
        if (f.made) f.source->copyDiagrammFinish(f.made, f.copies);
        made = std::move(f.made);
        stack.pop_back();
        if (stack.empty()) break;
        // The drill-down of the waiting member is copied: finish that member.
        Frame& below = stack.back();
        auto o = std::move(below.waiting);
        auto c = std::move(below.waitingCopy);
        if (made) {
            c->setDrillDown(made);
            made->setParent(c);
        }
        o->copyEnd(c);
        adopt(below, o, c);
    }
    // Once over the whole copy: links and proxies inside it find the copies they stand for.
    if (made) made->hierarchyLinkObject(made);
    return made;
}
