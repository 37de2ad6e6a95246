/*
 * Holds a selection of a diagram's objects and links: lists that keep their order for drawing,
 * beside pointer look-ups that answer membership tests and have to follow the lists. Adding an
 * object also takes in its group contents and the links that now have both ends inside; removing
 * one takes them out again. checkMove tries an offset and lists the members that cannot go there;
 * moveBy carries a move out and empties that list. The diagram is held weakly, and the set can
 * exist without one. Answers cached for moving and drawing are matched with the diagram's revision
 * numbers.
 */
#include "core/kivObjectSet.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <type_traits>
#include <unordered_map>

#include "core/TreeWalk.h"
#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "objects/kivGroup.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/CurrentContext.h"

namespace {

// Room made up front, as a selection usually stays below these.
constexpr size_t kObjectsRoom = 15, kLinksRoom = 20, kWrongRoom = 10;

// Stands for a set as the root object of the tree walks.
class SetWalkRoot : public kivObject {
public:
    // Keeps a plain reference, so a root from walkRoot must not be used after its set is gone.
    explicit SetWalkRoot(kivObjectSet& set) : set_(set) {}
    void hierarchyFindObjectStep(uint64_t id, std::shared_ptr<kivObject>& found, TreeWalk& walk) override {
        found = set_.hierarchyFindObject(id);
        if (found) walk.stop();
    }
    void hierarchyFindCopyStep(const std::shared_ptr<kivObject>& source, std::shared_ptr<kivObject>& found,
                               TreeWalk& walk) override {
        found = set_.hierarchyFindCopy(source);
        if (found) walk.stop();
    }

private:
    kivObjectSet& set_;
};

template <class T>
bool contains(const std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

void kivObjectSet::FloatExtent::add(const platform::Rect& r) {
    const float x0 = static_cast<float>(r.minX()), y0 = static_cast<float>(r.minY());
    const float x1 = static_cast<float>(r.maxX()), y1 = static_cast<float>(r.maxY());
    // The first rectangle is taken whole. Measured against a starting 0, a lone one from 100 to
    // 150 would give an extent from 0 to 150.
    if (!any_) {
        left_ = x0, top_ = y0, right_ = x1, bottom_ = y1;
        any_ = true;
        return;
    }
    left_ = std::min(left_, x0), top_ = std::min(top_, y0);
    right_ = std::max(right_, x1), bottom_ = std::max(bottom_, y1);
}

// Sizes come from the outer edges: {10,20,30,40} and {50,10,10,10} give left 10, top 10, right 60,
// bottom 60, so {10,10,50,50}. With nothing added the result is the default rectangle.
platform::Rect kivObjectSet::FloatExtent::rect() const {
    if (!any_) return {};
    return {left_, top_, static_cast<double>(right_ - left_), static_cast<double>(bottom_ - top_)};
}

// The outermost batch starts from the bounds of the set as it is: members may have moved
// since the last look. Within it, min and max over the additions give what a walk over the
// whole set would.
kivObjectSet::AddingBatch::AddingBatch(kivObjectSet& set) : set_(set) {
    // addObject opens a batch for itself and for each contained object, and setSelectFrame holds
    // one around its loop. Only the step from 0 to 1 walks the set, so a thousand additions inside
    // one batch cost one walk.
    if (set_.addingBatches_++ == 0) set_.checkBounds();
}

kivObjectSet::AddingBatch::~AddingBatch() { --set_.addingBatches_; }

std::shared_ptr<kivObjectSet> kivObjectSet::setFor(const std::shared_ptr<kivDiagramm>& d) {
    return std::make_shared<kivObjectSet>(d);
}

kivObjectSet::kivObjectSet(const std::shared_ptr<kivDiagramm>& d) : diagramm_(d) {
    registerCodingClasses();
    kivObjects_.reserve(kObjectsRoom);
    kivLinks_.reserve(kLinksRoom);
}

kivObjectSet::kivObjectSet(ObjectList objects, LinkList links)
    : kivObjects_(std::move(objects)), kivLinks_(std::move(links)) {
    registerCodingClasses();
    // First, as it takes out null objects, which checkBounds and resetFrame would dereference.
    rebuildMembers();
    checkBounds();
    resetFrame();
}

kivObjectSet::~kivObjectSet() = default;

// Keeps the first of each object: {A, B, A, null} becomes {A, B}. The stays go as well, because
// moveBy stores them by position in the list.
void kivObjectSet::rebuildMembers() {
    forgetStays();
    members_.clear();
    ObjectList unique;
    unique.reserve(kivObjects_.size());
    for (const auto& o : kivObjects_) {
        if (o && members_.insert(o.get()).second) unique.push_back(o);
    }
    kivObjects_ = std::move(unique);
    linkMembers_.clear();
    linkMembers_.reserve(kivLinks_.size());
    for (const auto& l : kivLinks_) linkMembers_.try_emplace(l.get(), true);
}

// Links, bounds and rect_ are left as they were; a caller that needs bounds for the new members
// calls checkBounds.
void kivObjectSet::setKivObjects(const ObjectList& objects) {
    kivObjects_ = objects;
    rebuildMembers();
}

bool kivObjectSet::inActiveLayer(const kivObject& obj) const {
    auto d = diagramm_.lock();
    if (!d || !d->kivLayers()) return true;
    return obj.isInLayer(d->activeLayer());
}

// ---- membership ----

void kivObjectSet::addObject(const std::shared_ptr<kivObject>& obj) {
    // This test also ends the recursion below: obj enters members_ before its contents are
    // visited, so an object reached twice is added once.
    if (!obj || isMember(obj.get())) return;
    AddingBatch batch(*this);
    const size_t linksBefore = kivLinks_.size();
    kivObjects_.push_back(obj);
    members_.insert(obj.get());
    isObjectsChanged_ = true;
    auto d = diagramm_.lock();
    if (obj->kivType() == ObjectTypeGroup) {
        if (auto group = std::dynamic_pointer_cast<kivGroup>(obj)) {
            if (auto contained = group->kivObjects()) {
                for (const auto& o : *contained) {
                    if (d && d->kivLayers() && !o->isInLayer(d->activeLayer())) continue;
                    addObject(o);
                }
            }
        }
    }
    if (d) {
        // An object coming from elsewhere moves to the active layer of the set's diagram, if that
        // has layers; one already in the diagram keeps its own.
        if (obj->diagramm() != d && d->kivLayers()) obj->setLayers(kivObject::layerBit(d->activeLayer()));
        // The object's own links, in the diagram's order, that now have both ends in the set.
        if (!d->linksFrom(obj.get()).empty() || !d->linksTo(obj.get()).empty()) {
            for (const auto& l : d->linksAt(obj.get())) {
                // A link joins with its second end: adding A leaves A-B out, adding B then takes
                // it in. A link from an object to itself joins at once, as obj is a member by now.
                const bool joins = (l->from() == obj && l->to() && isMember(l->to().get())) ||
                                   (l->to() == obj && l->from() && isMember(l->from().get()));
                if (joins && linkMembers_.try_emplace(l.get(), true).second) kivLinks_.push_back(l);
            }
        }
    }
    // Contained objects added above extended the bounds already.
    boundsExtent_.add(obj->frameRect());
    // A nested call may have counted some of these already; min and max give the same result when
    // a rectangle is added twice.
    for (size_t i = linksBefore; i < kivLinks_.size(); ++i) boundsExtent_.add(kivLinks_[i]->bounds());
    bounds_ = boundsExtent_.rect();
}

void kivObjectSet::removeObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj || !isMember(obj.get())) return;
    if (obj->kivType() == ObjectTypeGroup) {
        if (auto group = std::dynamic_pointer_cast<kivGroup>(obj)) {
            if (auto contained = group->kivObjects()) {
                for (const auto& o : *contained) removeObject(o);
            }
        }
    }
    forgetStays();
    // Drops each link that touches obj from the list and the look-up in one step, so the two keep
    // naming the same links.
    std::erase_if(kivLinks_, [&](const std::shared_ptr<kivLink>& l) {
        if (l->from() != obj && l->to() != obj) return false;
        linkMembers_.erase(l.get());
        return true;
    });
    std::erase(kivObjects_, obj);
    members_.erase(obj.get());
    isObjectsChanged_ = true;
    // A full walk: an extent can grow by one rectangle, but it does not know which edges a removed
    // one held.
    checkBounds();
}

// Neither checks that the ends are members nor extends the bounds, so a caller that adds links
// this way follows with checkBounds, as copy does.
void kivObjectSet::addLink(const std::shared_ptr<kivLink>& link) {
    if (link && linkMembers_.try_emplace(link.get(), true).second) kivLinks_.push_back(link);
}

void kivObjectSet::setKivLinks(const LinkList& links) {
    // Going through addLink below leaves out null and repeated links. The argument must not be the
    // set's own list, which is emptied before it is read.
    forgetStays();
    kivLinks_.clear();
    linkMembers_.clear();
    kivLinks_.reserve(links.size());
    linkMembers_.reserve(links.size());
    for (const auto& l : links) addLink(l);
}

void kivObjectSet::setDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    if (d == diagramm_.lock()) return;
    diagramm_ = d;
    if (!d || !d->kivLayers()) return;
    const uint64_t bit = kivObject::layerBit(d->activeLayer());
    for (const auto& o : kivObjects_) o->setLayers(bit);
    for (const auto& l : kivLinks_) l->setLayer(static_cast<uint64_t>(d->activeLayer()));
}

std::shared_ptr<kivObject> kivObjectSet::objectByID(uint64_t id) const {
    // Objects without a row all have identifier 0: it names none of them.
    if (id == 0) return nullptr;
    for (const auto& o : kivObjects_) {
        if (o->kivID() == id) return o;
    }
    return nullptr;
}

// ---- frame and bounds ----

void kivObjectSet::checkBounds() {
    FloatExtent e;
    for (const auto& o : kivObjects_) e.add(o->frameRect());
    for (const auto& l : kivLinks_) e.add(l->bounds());
    bounds_ = e.rect();
    boundsExtent_ = e;
}

void kivObjectSet::resetFrame() {
    FloatExtent e;
    for (const auto& o : kivObjects_) e.add(o->rect());
    rect_ = e.rect();
}

// Joins the two stored rectangles without looking at the members: {10,10,100,50} and {5,10,120,40}
// give left 5, right 125, top 10, bottom 60, so {5,10,120,50}.
platform::Rect kivObjectSet::selectFrame() const {
    const float left = std::min(static_cast<float>(rect_.minX()), static_cast<float>(bounds_.minX()));
    const float top = std::min(static_cast<float>(rect_.minY()), static_cast<float>(bounds_.minY()));
    const float right = std::max(static_cast<float>(rect_.maxX()), static_cast<float>(bounds_.maxX()));
    const float bottom = std::max(static_cast<float>(rect_.maxY()), static_cast<float>(bounds_.maxY()));
    return {left, top, static_cast<double>(right - left), static_cast<double>(bottom - top)};
}

void kivObjectSet::setSelectFrame(const platform::Rect& r) {
    rect_ = r;
    isObjectsChanged_ = false;
    // Collected first, since removeObject changes the list being walked.
    ObjectList drop;
    for (const auto& o : kivObjects_) {
        if (!o->rect().intersects(r) || !inActiveLayer(*o)) drop.push_back(o);
    }
    // The contents of a group that stays, stay with it.
    std::unordered_set<const kivObject*> keep;
    // A contained object may lie outside r while its group reaches in; without this it would be
    // dropped and the group left incomplete.
    for (const auto& o : kivObjects_) {
        if (o->kivType() != ObjectTypeGroup || contains(drop, o)) continue;
        if (auto group = std::dynamic_pointer_cast<kivGroup>(o)) {
            if (auto contained = group->kivObjects()) {
                for (const auto& c : *contained) keep.insert(c.get());
            }
        }
    }
    bool changed = false;
    for (const auto& o : drop) {
        if (keep.count(o.get()) || !isMember(o.get())) continue;
        removeObject(o);
        changed = true;
    }
    if (auto d = diagramm_.lock()) {
        AddingBatch batch(*this);
        const ObjectList objects = d->kivObjects().toVector();
        for (const auto& o : objects) {
            // Entry is tested with selectRect(), while staying was tested with rect(). isMember
            // also passes over contents that a group added earlier in this loop brought along.
            if (isMember(o.get()) || !o->selectRect().intersects(r) || !inActiveLayer(*o)) continue;
            addObject(o);
            changed = true;
        }
    }
    isObjectsChanged_ = changed;
}

// ---- moves ----

// The list that results is the one a member-by-member pass gives (a listed member that
// passes leaves it, a failing one not listed joins at its end): the entries that stay, in their
// order, then the members that failed anew, in the members' order.
bool kivObjectSet::checkMove(double dx, double dy) {
    auto d = diagramm_.lock();
    if (!d) return true;
    isWrongChanged_ = false;
    // The members are skipped by the set's own look-up.
    PlacementSession placement(*d, &kivObjects_, &members_);
    // A set that holds the whole diagram has nothing else in its way: only the limits of a
    // place are left to check.
    const bool alone = d->holdsEveryMember(kivObjects_);
    std::unordered_set<const kivObject*> failing;
    ObjectList anew;
    for (const auto& o : kivObjects_) {
        const platform::Rect moved = o->rect().offset(dx, dy);
        if (alone ? d->keepsPlaceLimits(moved, o) : d->checkNewRect(moved, o, &kivObjects_)) continue;
        failing.insert(o.get());
        if (!wrongMembers_.count(o.get())) anew.push_back(o);
    }
    if (wrongObjects_) {
        const size_t listed = wrongObjects_->size();
        // Example: the list holds X, A, B; A, B, C are members, X is not; B and C fail. A leaves,
        // X and B stay, C joins at the end: X, B, C.
        std::erase_if(*wrongObjects_, [&](const auto& o) { return isMember(o.get()) && !failing.count(o.get()); });
        isWrongChanged_ = wrongObjects_->size() != listed;
    }
    if (!anew.empty()) {
        if (!wrongObjects_) {
            wrongObjects_.emplace();
            wrongObjects_->reserve(kWrongRoom);
        }
        wrongObjects_->insert(wrongObjects_->end(), anew.begin(), anew.end());
        isWrongChanged_ = true;
    }
    // Once every member passes, entries that are not members, such as X above, go too.
    if (failing.empty() && wrongObjects_ && !wrongObjects_->empty()) {
        wrongObjects_->clear();
        isWrongChanged_ = true;
    }
    rebuildWrongMembers();
    return failing.empty();
}

void kivObjectSet::setWrongObjects(const std::optional<ObjectList>& v) {
    wrongObjects_ = v;
    rebuildWrongMembers();
}

void kivObjectSet::rebuildWrongMembers() {
    wrongMembers_.clear();
    if (wrongObjects_)
        for (const auto& o : *wrongObjects_) wrongMembers_.insert(o.get());
}

void kivObjectSet::moveBy(double dx, double dy, MoveWitness* witness) {
    auto d = diagramm_.lock();
    if (d) d->willMoveMany(kivObjects_.size(), kivLinks_.size());
    // The links between members move whole; the diagram re-routes only those that cross
    // the set's border.
    for (const auto& l : kivLinks_) {
        // Told before the link moves, so the witness can still see its old position.
        if (witness) witness->memberLinkMoves(l);
        l->translate(dx, dy);
    }
    // stays_[i] says whether all links of member i are in the set. The answers hold while diagram,
    // link ends and list length are the same, so the steps of one drag work them out once.
    if (d && (staysOf_ != d.get() || staysRevision_ != d->linkEndsRevision() || stayKeys_.size() != kivObjects_.size())) {
        // Holding every link of the diagram (all selected), every member's links stay in.
        const bool all = d->holdsEveryLink(kivLinks_);
        // A null key marks an answer not yet worked out; the loop over the members fills it when
        // it comes to that object.
        stayKeys_.assign(kivObjects_.size(), nullptr);
        stays_.assign(kivObjects_.size(), all ? 1 : 0);
        if (all)
            for (size_t i = 0; i < kivObjects_.size(); ++i) stayKeys_[i] = kivObjects_[i].get();
        staysOf_ = d.get();
        staysRevision_ = d->linkEndsRevision();
    }
    for (size_t i = 0; i < kivObjects_.size(); ++i) {
        const auto& o = kivObjects_[i];
        const platform::Rect moved = o->rect().offset(dx, dy);
        if (d) {
            // The key also catches another object at the same place in a list of equal length.
            if (stayKeys_[i] != o.get()) {
                stays_[i] = d->linksAllIn(o.get(), linkMembers_) ? 1 : 0;
                stayKeys_[i] = o.get();
            }
            if (witness) {
                witness->memberMoves(o);
                if (stays_[i] == 0)
                    for (const auto* ends : {&d->linksFrom(o.get()), &d->linksTo(o.get())})
                        for (const auto& l : *ends)
                            if (!linkMembers_.count(l.get())) witness->borderLinkMoves(l);
            }
            // linkMembers_ names the links already moved above, and the last argument tells the
            // diagram that o has no others.
            d->sizeObject(o, moved, false, &linkMembers_, stays_[i] != 0);
        } else {
            // A detached set keeps its members with its links and frame.
            if (witness) witness->memberMoves(o);
            o->setRect(moved);
        }
    }
    // Shifted and not measured again: members and their links all moved by the same offset.
    rect_ = rect_.offset(dx, dy);
    bounds_ = bounds_.offset(dx, dy);
    if (wrongObjects_ && !wrongObjects_->empty()) {
        wrongObjects_->clear();
        wrongMembers_.clear();
        isWrongChanged_ = true;
    }
    if (d) d->resetGroups();
}

// Only the frame's corner is snapped, so members keep their distances to one another. If toGird
// takes 13 to 15, the offset is 2.
platform::Size kivObjectSet::girdOffset() const {
    return {kivObject::toGird(static_cast<float>(rect_.x)) - static_cast<float>(rect_.x),
            kivObject::toGird(static_cast<float>(rect_.y)) - static_cast<float>(rect_.y)};
}

void kivObjectSet::fitToGird() {
    const platform::Size off = girdOffset();
    if (off.width == 0 && off.height == 0) return;
    moveBy(off.width, off.height);
}

// ---- drawing ----

void kivObjectSet::draw() {
    if (auto* ctx = platform::gfx::currentContext()) draw(*ctx);
}

namespace {

// Group areas under everything, then the members, then the links: those `shown` lets through.
template <class Objects, class Links, class Shown>
void drawMembers(platform::gfx::Context& ctx, const Objects& objects, const Links& links, Shown&& shown) {
    for (const auto& o : objects) {
        if (o->kivType() != ObjectTypeGroup) continue;  // only a group's class takes its code
        // &*o gives a plain pointer from a shared_ptr and from a raw pointer alike, so one
        // template serves the set's lists and those of near.
        auto* group = dynamic_cast<kivGroup*>(&*o);
        if (group != nullptr && shown(group->frameRect())) group->drawArea(ctx);
    }
    for (const auto& o : objects)
        if (shown(o->frameRect())) o->draw(ctx);
    for (const auto& l : links)
        if (shown(l->bounds())) l->draw(ctx);
}

}  // namespace

void kivObjectSet::draw(platform::gfx::Context& ctx) {
    drawMembers(ctx, kivObjects_, kivLinks_, [](const platform::Rect&) { return true; });
}

void kivObjectSet::draw(platform::gfx::Context& ctx, const platform::Rect& area, double margin) {
    const platform::Rect a{area.x - margin, area.y - margin, area.width + 2 * margin, area.height + 2 * margin};
    // Touching counts: a straight link's bounds may have no height.
    auto shown = [&a](const platform::Rect& r) {
        const platform::Rect s = r.standardized();
        return s.minX() <= a.maxX() && s.maxX() >= a.minX() && s.minY() <= a.maxY() && s.maxY() >= a.minY();
    };
    std::vector<kivObject*> objects;
    std::vector<kivLink*> links;
    // near only narrows the lists; shown still decides in both branches, so a candidate too many
    // is not drawn.
    if (near(a.standardized(), objects, links)) {
        drawMembers(ctx, objects, links, shown);
    } else {
        drawMembers(ctx, kivObjects_, kivLinks_, shown);
    }
}

// Where each member and link stands in the set's lists, with the diagram and the revisions this
// was made for.
struct kivObjectSet::Places {
    PointerMap<const kivObject*, std::size_t> objects;
    PointerMap<const kivLink*, std::size_t> links;
    const kivDiagramm* diagram = nullptr;
    uint64_t members = 0, linkEnds = 0;
    bool ours = false;  // every member and link is the diagram's
};

bool kivObjectSet::placesFor(kivDiagramm& d, bool afresh) {
    // Reused only while these all match. An exchange that keeps both lengths is not seen here;
    // near finds it by comparing pointers and asks again with afresh.
    if (!afresh && places_ && places_->diagram == &d && places_->members == d.membersRevision() &&
        places_->linkEnds == d.linkEndsRevision() && places_->objects.size() == kivObjects_.size() &&
        places_->links.size() == kivLinks_.size())
        return places_->ours;
    if (!places_) places_ = std::make_unique<Places>();
    Places& p = *places_;
    p.objects.clear();
    p.links.clear();
    p.objects.reserve(kivObjects_.size());
    p.links.reserve(kivLinks_.size());
    p.ours = true;
    for (std::size_t i = 0; i < kivObjects_.size(); ++i) {
        p.objects.try_emplace(kivObjects_[i].get(), i);
        p.ours = p.ours && d.hasMember(kivObjects_[i].get());
    }
    for (std::size_t i = 0; i < kivLinks_.size(); ++i) {
        p.links.try_emplace(kivLinks_[i].get(), i);
        p.ours = p.ours && d.hasLink(kivLinks_[i].get());
    }
    p.diagram = &d;
    p.members = d.membersRevision();
    p.linkEnds = d.linkEndsRevision();
    // False makes near give up: the diagram's search cannot name a member that is not its own.
    return p.ours;
}

bool kivObjectSet::near(const platform::Rect& area, std::vector<kivObject*>& objects, std::vector<kivLink*>& links) {
    objects.clear();
    links.clear();
    auto d = diagramm_.lock();
    if (!d) return false;
    std::vector<kivObject*> nearObjects;
    std::vector<kivLink*> nearLinks;
    if (!d->objectsNear(area, nearObjects) || !d->linksNear(area, nearLinks)) return false;
    // The candidates that are the set's, in the set's order; NO when a place no longer holds
    // what it names.
    auto inOrder = [](const auto& candidates, auto isIn, const auto& placeOf, const auto& list, auto& out) {
        // The diagram's search need not follow the set's order, but what is drawn later covers
        // what came before. Sorting by place restores that order: candidates at places 7 and 2
        // come out as 2, 7.
        std::vector<std::pair<std::size_t, std::remove_cvref_t<decltype(candidates.front())>>> found;
        for (auto* c : candidates) {
            if (!isIn(c)) continue;
            auto it = placeOf.find(c);
            if (it == placeOf.end() || list[it->second].get() != c) return false;
            found.emplace_back(it->second, c);
        }
        std::sort(found.begin(), found.end());
        out.reserve(found.size());
        for (const auto& [place, c] : found) out.push_back(c);
        return true;
    };
    // After a change the places are made again, once.
    for (bool afresh : {false, true}) {
        if (!placesFor(*d, afresh)) break;
        objects.clear();
        links.clear();
        if (inOrder(nearObjects, [this](const kivObject* o) { return isMember(o); }, places_->objects, kivObjects_, objects) &&
            inOrder(nearLinks, [this](const kivLink* l) { return hasLink(l); }, places_->links, kivLinks_, links))
            return true;
    }
    objects.clear();
    links.clear();
    return false;
}

// ---- identities and walks ----

void kivObjectSet::clearIDFull(bool full) {
    for (const auto& l : kivLinks_) l->clearID();
    for (const auto& o : kivObjects_) o->clearIDFull(full);
}

void kivObjectSet::hierarchySetFlag(uint64_t flags) {
    for (const auto& o : kivObjects_) o->hierarchySetFlag(flags);
}

std::shared_ptr<kivObject> kivObjectSet::hierarchyFindObject(uint64_t id) {
    if (id == 0) return nullptr;
    for (const auto& o : kivObjects_) {
        if (auto found = o->hierarchyFindObject(id)) return found;
    }
    return nullptr;
}

std::shared_ptr<kivObject> kivObjectSet::hierarchyFindCopy(const std::shared_ptr<kivObject>& source) {
    if (!source) return nullptr;
    for (const auto& o : kivObjects_) {
        if (auto found = o->hierarchyFindCopy(source)) return found;
    }
    return nullptr;
}

void kivObjectSet::hierarchyLinkObject(const std::shared_ptr<kivObject>& root) {
    for (const auto& o : kivObjects_) o->hierarchyLinkObject(root);
}

std::shared_ptr<kivObject> kivObjectSet::walkRoot() { return std::make_shared<SetWalkRoot>(*this); }

// Each member's tree gets the set as its root, so a reference from one member's tree into
// another's can be found although no member contains both.
void kivObjectSet::linkMemberTrees() { hierarchyLinkObject(walkRoot()); }

void kivObjectSet::hierarchyReassign() {
    // Two passes, so that every group is done before any other object, wherever it stands in the
    // list.
    for (const auto& o : kivObjects_) {
        if (o->kivType() == ObjectTypeGroup) o->hierarchyReassign();
    }
    for (const auto& o : kivObjects_) {
        if (o->kivType() != ObjectTypeGroup) o->hierarchyReassign();
    }
}

void kivObjectSet::hierarchyReplaceID(int32_t kind, uint64_t oldID, uint64_t newID) {
    for (const auto& o : kivObjects_) o->hierarchyReplaceID(kind, oldID, newID);
}

// ---- copies ----

std::shared_ptr<kivObjectSet> kivObjectSet::copy() const {
    // The copy belongs to no diagram until setDiagramm is called on it.
    auto made = setFor(nullptr);
    made->kivLinks_.reserve(kivLinks_.size());
    // Copied before the objects, with the ends still naming the originals; the loop below turns an
    // end over when its object has been copied. An end outside the set keeps what the link's copy
    // gave it.
    for (const auto& l : kivLinks_) made->addLink(l->copy());
    for (const auto& o : kivObjects_) {
        auto c = o->copy();
        if (!c) continue;
        made->kivObjects_.push_back(c);
        made->members_.insert(c.get());
        for (const auto& l : made->kivLinks_) {
            if (l->from() == o) l->setFrom(c);
            if (l->to() == o) l->setTo(c);
        }
    }
    // After the loop, as a reference between two copies can only be found once both are in the
    // set.
    made->linkMemberTrees();
    made->rect_ = {};
    made->isObjectsChanged_ = made->isWrongChanged_ = false;
    made->checkBounds();
    made->resetFrame();
    return made;
}

void kivObjectSet::relinkLink(const std::shared_ptr<kivLink>& link) { relinkLinks({link}); }

void kivObjectSet::relinkLinks(const LinkList& links) {
    // The members by identifier, the first of each as objectByID finds it, made once for all
    // the ends: asking objectByID for each end walked every member (a pasted thousand and its
    // links made millions of steps).
    std::unordered_map<uint64_t, const std::shared_ptr<kivObject>*> byID;
    byID.reserve(kivObjects_.size());
    for (const auto& o : kivObjects_)
        if (o->kivID() != 0) byID.try_emplace(o->kivID(), &o);
    auto member = [&](uint64_t id) -> std::shared_ptr<kivObject> {
        auto it = id == 0 ? byID.end() : byID.find(id);
        return it == byID.end() ? nullptr : *it->second;
    };
    for (const auto& link : links) {
        if (!link || !link->isNeedLink()) continue;
        // An end whose id names no member becomes null, and the link still counts as linked
        // afterwards.
        link->setFrom(member(link->kivFromID()));
        link->setTo(member(link->kivToID()));
        link->setIsNeedLink(false);
    }
}

// ---- drag-and-drill ----

int32_t kivObjectSet::typeToPresent() const {
    // Ties go to the smaller type code.
    std::map<int32_t, int64_t> counts;
    for (const auto& o : kivObjects_) {
        const int32_t type = o->kivType();
        const int32_t section = kivObject::kivTypeSection(type);
        // Other types are not counted; a set without any of these gives ObjectTypeCommonProcess.
        // With type 5 twice and type 9 twice the result is 5, since only a larger count replaces
        // the best.
        if (type == ObjectTypeFolder || section == ObjectSectionProcess || section == ObjectSectionResource) ++counts[type];
    }
    int32_t best = ObjectTypeCommonProcess;
    int64_t most = 0;
    for (const auto& [type, n] : counts) {
        if (n > most) most = n, best = type;
    }
    return best;
}

kivObjectSet::LinkList kivObjectSet::borderLinks(bool input) const {
    LinkList found;
    auto d = diagramm_.lock();
    if (!d) return found;
    for (const auto& o : kivObjects_) {
        for (const auto& l : input ? d->linksTo(o.get()) : d->linksFrom(o.get())) {
            const auto& inside = input ? l->to() : l->from();
            const auto& outside = input ? l->from() : l->to();
            // A link with no object at its far end counts as crossing the border. For members A
            // and B with links A-B, X-A and B-Y, input gives X-A and output gives B-Y. Only the
            // ends are asked, so a link between members is left out even when the set does not
            // list it.
            if (inside == o && !(outside && isMember(outside.get()))) found.push_back(l);
        }
    }
    return found;
}
