// The indexes of a diagram: its groups, its links by the objects at their ends, its members
// by id and by GUID, and the places of its members, so that adding, the port questions, the
// walks, the look-ups, the placement checks and the hit tests cost no scan of the whole
// diagram.
//
// Invariants, numbered so that verifyIndexes() and verifyAtRest() start their answer with the
// one that broke. Every change of kivObjects_ and kivLinks_ and of a member link's ends passes
// through here, so that:
// D1 kivObjects_ and kivLinks_ keep their own rules (core/KeptList.h).
// D2 groups_ holds the group members, in list order, and nothing else.
// D3 linkEntries_ holds one entry per link of kivLinks_ and no other; an entry's order is the
//    link's key in kivLinks_ (which finds the link's place when it is erased) and its ends are
//    the link's.
// D4 ends_ holds, for each object at the end of a link, the links leaving it and those entering
//    it, each list in the order of kivLinks_; no empty entry stays in ends_. A list stays where
//    it is while the lists of other objects come and go (core/LinkEndLists.h).
// D5 byID_ and byGUID_ hold the first member per key while idLookupValid_ and guidLookupValid_;
//    a change of membership or of a member's id or GUID clears both flags and the next look-up
//    of each kind builds its map again.
// D6 once built, placementGrid_ follows every change of membership and of a member's rect (see
//    core/geometry/PlacementGrid.h), a member's order there being its key in kivObjects_.
// D7 listOrder_, which lives only while placementGrid_ does and never while a member is listed
//    twice, hears of every member that comes, goes, moves or changes its number (see
//    core/ListOrderIndex.h).
// D8 completion_ hears of every member that comes or goes and of every source whose outputs
//    change (see execution/CompletionIndex.h; told through core/RunParts.h).
// D9 contentExtent_ hears of every member and link that comes, goes, moves or is routed again
//    (see core/geometry/ContentExtent.h), unless it is let go before many move at once.
// D10 while the diagram's save set is trusted, every member and link that a save would write is
//    in it (core/SaveSet.h, S1); verifyAtRest checks it (core/kivDiagramm_save.cpp).
#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ListOrderIndex.h"
#include "core/RunParts.h"
#include "core/geometry/ContentExtent.h"
#include "core/geometry/LinkGrid.h"
#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

const kivDiagramm::LinkList kNoLinks;

}  // namespace

void kivDiagramm::appendMember(const std::shared_ptr<kivObject>& obj) {
    ++membersRevision_;
    const uint64_t key = kivObjects_.push_back(obj);
    saveSet_.add(*obj);
    markTimingRegions(obj.get());
    if (obj->kivType() == ObjectTypeGroup) groups_.push_back(obj);
    if (placementGrid_) {
        if (placementGrid_->insert(obj.get(), key)) {
            if (listOrder_) listOrder_->added(obj.get(), key);
        } else {
            listOrder_.reset();  // listed twice: the list numbers are walked until it leaves
        }
    }
    if (contentExtent_ && obj->kivType() != ObjectTypeGroup) contentExtent_->putObject(obj.get(), obj->rect());
    if (completion_) runParts().added(*completion_, obj.get());
    if (idLookupValid_) byID_.emplace(obj->kivID(), obj.get());
    if (guidLookupValid_) {
        if (auto g = obj->kivGUID()) byGUID_.emplace(*g, obj.get());
    }
}

void kivDiagramm::eraseMember(const std::shared_ptr<kivObject>& obj) {
    // With every member in the grid once, its place there is its key in the list and finds
    // its one place; otherwise every copy leaves, found by a walk.
    const PlacementGrid::Entry* place = placementGrid_ ? placementGrid_->entry(obj.get()) : nullptr;
    const bool single = place && placementGrid_->size() == kivObjects_.size();
    if (!(single ? kivObjects_.eraseKey(place->order, obj.get()) : kivObjects_.eraseValue(obj.get()))) return;
    ++membersRevision_;
    markTimingRegions(obj.get());
    if (obj->kivType() == ObjectTypeGroup) groups_.erase(std::remove(groups_.begin(), groups_.end(), obj), groups_.end());
    if (listOrder_ && place) listOrder_->removed(obj.get(), place->order);
    if (placementGrid_) placementGrid_->erase(obj.get());
    // Every copy of the member has left the list.
    if (contentExtent_) contentExtent_->erase(obj.get());
    if (completion_) runParts().removed(*completion_, obj.get());
    idLookupValid_ = guidLookupValid_ = false;
}

void kivDiagramm::eraseMembers(const std::unordered_set<const kivObject*>& members) {
    if (members.empty()) return;
    auto leaving = [&](const auto& o) { return members.count(o.get()) != 0; };
    std::size_t gone = 0;
    if (placementGrid_ && placementGrid_->size() == kivObjects_.size()) {
        for (const kivObject* m : members) {
            const PlacementGrid::Entry* place = placementGrid_->entry(m);
            if (place && kivObjects_.eraseKey(place->order, m)) ++gone;
        }
    } else {
        gone = kivObjects_.eraseIf(leaving);
    }
    if (gone == 0) return;
    ++membersRevision_;
    for (const kivObject* m : members) markTimingRegions(m);
    std::erase_if(groups_, leaving);
    for (const kivObject* m : members) {
        if (placementGrid_) {
            const PlacementGrid::Entry* place = placementGrid_->entry(m);
            if (listOrder_ && place) listOrder_->removed(const_cast<kivObject*>(m), place->order);
            placementGrid_->erase(m);
        }
        if (contentExtent_) contentExtent_->erase(m);
        if (completion_) runParts().removed(*completion_, m);
    }
    idLookupValid_ = guidLookupValid_ = false;
}

void kivDiagramm::setKivObjects(const ObjectList& v) {
    // Members may come without a way back to this diagram: the next save asks them all.
    saveSet_.distrust();
    ++membersRevision_;
    kivObjects_.clear();
    // Only this diagram's regions show its members: they are made again.
    timingRegions_.reset();
    runstate::bump();
    groups_.clear();
    placementGrid_.reset();
    contentExtent_.reset();
    listOrder_.reset();
    if (completion_) runParts().clear(*completion_);
    idLookupValid_ = guidLookupValid_ = false;
    kivObjects_.reserve(v.size());
    for (const auto& o : v)
        if (o) appendMember(o);
}

std::string kivDiagramm::verifyIndexes() {
    for (const auto& [what, problem] : {std::pair{"D1 members: ", kivObjects_.verify()}, std::pair{"D1 links: ", kivLinks_.verify()}})
        if (!problem.empty()) return what + problem;
    // These answer with their own rule's number.
    for (const auto& problem : {verifyLinkEnds(), verifyGroupsAndIDs()})
        if (!problem.empty()) return problem;
    if (placementGrid_)
        if (auto problem = placementGrid_->verify(kivObjects_); !problem.empty()) return "D6 places: " + problem;
    if (listOrder_)
        if (auto problem = listOrder_->verify(kivObjects_); !problem.empty()) return "D7 list numbers: " + problem;
    if (completion_)
        if (auto problem = runParts().verify(*completion_, *this); !problem.empty()) return "D8 completion: " + problem;
    return {};
}

std::string kivDiagramm::verifyLinkEnds() const {
    // What the entries and end lists would be if built now: each link once, at its first place.
    std::unordered_set<const kivLink*> seen;
    std::unordered_map<const kivObject*, std::pair<std::vector<const kivLink*>, std::vector<const kivLink*>>> want;
    std::string problem;
    kivLinks_.forEachWithKey([&](const std::shared_ptr<kivLink>& l, uint64_t key) {
        if (!problem.empty() || !seen.insert(l.get()).second) return;
        auto it = linkEntries_.find(l.get());
        if (it == linkEntries_.end()) {
            problem = "D3: a link has no entry";
        } else if (it->second.order != key) {
            problem = "D3: a link entry's order is not its link's key";
        } else if (it->second.from != l->from().get() || it->second.to != l->to().get()) {
            problem = "D3: a link entry's ends are not its link's";
        }
        if (l->from()) want[l->from().get()].first.push_back(l.get());
        if (l->to()) want[l->to().get()].second.push_back(l.get());
    });
    if (!problem.empty()) return problem;
    if (seen.size() != linkEntries_.size()) return "D3: an entry is kept for a link that left";
    if (want.size() != ends_.size()) return "D4: the end lists are not one per object at the end of a link";
    auto same = [](const LinkList& have, const std::vector<const kivLink*>& links) {
        return std::equal(have.begin(), have.end(), links.begin(), links.end(),
                          [](const std::shared_ptr<kivLink>& a, const kivLink* b) { return a.get() == b; });
    };
    for (const auto& [obj, lists] : want) {
        const LinkEndLists::Ends* ends = ends_.find(obj);
        if (!ends) return "D4: an object at the end of a link has no end lists";
        if (!same(ends->out, lists.first)) return "D4: an object's outgoing links are not those leaving it, in list order";
        if (!same(ends->in, lists.second)) return "D4: an object's incoming links are not those entering it, in list order";
    }
    return {};
}

std::string kivDiagramm::verifyGroupsAndIDs() const {
    auto group = groups_.begin();
    for (const auto& o : kivObjects_) {
        if (o->kivType() != ObjectTypeGroup) continue;
        if (group == groups_.end() || *group != o) return "D2: the groups are not the group members in list order";
        ++group;
    }
    if (group != groups_.end()) return "D2: a group is kept that is not a group member";
    // The GUID look-up is not compared: asking a member its GUID may form it.
    if (idLookupValid_) {
        std::unordered_map<uint64_t, kivObject*> first;
        for (const auto& o : kivObjects_) first.emplace(o->kivID(), o.get());
        if (first != byID_) return "D5: the look-up by id is not the first member of each id";
    }
    return {};
}

void kivDiagramm::memberIdentityChanged() { idLookupValid_ = guidLookupValid_ = false; }

const PlacementGrid& kivDiagramm::placementGrid() {
    if (!placementGrid_) placementGrid_ = std::make_shared<PlacementGrid>(kivObjects_);
    return *placementGrid_;
}

bool kivDiagramm::hasMember(const kivObject* obj) { return placementGrid().entry(obj) != nullptr; }

// ---- list numbers ----

void kivDiagramm::memberListOrderChanged(kivObject& obj, int64_t old) {
    sortedMatchesNumbers_ = false;
    // An object that left still names the diagram: only a member is counted.
    if (!listOrder_) return;
    if (const PlacementGrid::Entry* place = placementGrid_->entry(&obj)) listOrder_->numberChanged(&obj, place->order, old);
}

bool kivDiagramm::isBuildEditIndexesOnLoad() {
    static bool& on = platform::resettableSwitch("kivDiagramm.buildEditIndexesOnLoad", true);
    return on;
}
void kivDiagramm::setBuildEditIndexesOnLoad(bool v) { platform::resettableSwitch("kivDiagramm.buildEditIndexesOnLoad", true) = v; }

void kivDiagramm::dropEditIndexes() {
    placementGrid_.reset();
    listOrder_.reset();
    completion_.reset();
}

void kivDiagramm::buildEditIndexes() {
    dropEditIndexes();
    placementGrid();
    listOrderIndex();
    // A member listed twice: no index, and the first check walks the members, as it would.
    if (isUseCompletionIndex()) completion_ = runParts().completionIndexAhead(*this);
}

void kivDiagramm::prepareEditIndexes() {
    placementGrid();
    listOrderIndex();
    contentExtent();
    if (isUseCompletionIndex() && !(completion_ && runParts().isBuilt(*completion_))) {
        if (auto made = runParts().completionIndexAhead(*this)) completion_ = std::move(made);
    }
}

ListOrderIndex* kivDiagramm::listOrderIndex() {
    if (!isUseListOrderIndex()) return nullptr;
    // The grid tells the members apart and gives their keys; a member listed twice has one
    // place there. The index lives only while the grid does.
    if (placementGrid().size() != kivObjects_.size()) return nullptr;
    if (!listOrder_) {
        listOrder_ = std::make_shared<ListOrderIndex>();
        listOrder_->build(kivObjects_);
    }
    return listOrder_.get();
}

void kivDiagramm::memberRectChanged(kivObject& obj, const platform::Rect& old) {
    markTimingRegions(&obj, true);
    // A member that stays within its cells (most of a dragged selection) is not looked up:
    // neither index has anything to change for it.
    const bool numbered = listOrder_ && obj.listOrder() != 0 && !ListOrderIndex::keepsCell(old, obj.rect());
    if (placementGrid_ && (numbered || !placementGrid_->keepsCells(obj, old))) {
        const PlacementGrid::Entry* place = placementGrid_->moved(&obj);
        if (numbered && place) listOrder_->moved(&obj, place->order);
    }
    if (contentExtent_) contentExtent_->movedObject(&obj, obj.rect());
}

void kivDiagramm::willMoveMany(std::size_t objects, std::size_t links) {
    const std::size_t all = kivObjects_.size() + kivLinks_.size();
    if ((objects + links) * 4 > all) contentExtent_.reset();
    // Most of a large diagram marked at once: the next save's walk of every record costs less
    // than noting each of them in the set (core/SaveSet.h, S3).
    if (all >= kSaveSetLetGoRecords && (objects + links) * 2 > all) {
        saveSet_.distrust();
    } else {
        saveSet_.reserve(objects, links);
    }
}

const ContentExtent& kivDiagramm::contentExtent() {
    if (!contentExtent_) {
        contentExtent_ = std::make_shared<ContentExtent>();
        contentExtent_->reserve(kivObjects_.size() + kivLinks_.size());
        for (const auto& o : kivObjects_)
            if (o->kivType() != ObjectTypeGroup) contentExtent_->putObject(o.get(), o->rect());
        for (const auto& l : kivLinks_) contentExtent_->putLink(l.get(), l->bounds());
    }
    return *contentExtent_;
}

void kivDiagramm::buildIDLookup() {
    byID_.clear();
    byID_.reserve(kivObjects_.size());
    for (const auto& o : kivObjects_) byID_.emplace(o->kivID(), o.get());
    idLookupValid_ = true;
}

void kivDiagramm::buildGUIDLookup() {
    byGUID_.clear();
    byGUID_.reserve(kivObjects_.size());
    for (const auto& o : kivObjects_) {
        if (auto g = o->kivGUID()) byGUID_.emplace(std::move(*g), o.get());
    }
    guidLookupValid_ = true;
}

std::shared_ptr<kivObject> kivDiagramm::objectByID(uint64_t id) {
    // 0 finds the first object not saved yet.
    if (!idLookupValid_) buildIDLookup();
    auto it = byID_.find(id);
    return it == byID_.end() ? nullptr : it->second->shared_from_this();
}

std::shared_ptr<kivObject> kivDiagramm::objectByGUID(const std::string& guid) {
    if (!guidLookupValid_) buildGUIDLookup();
    auto it = byGUID_.find(guid);
    return it == byGUID_.end() ? nullptr : it->second->shared_from_this();
}

// ---- links by their ends ----

void kivDiagramm::indexLinkEnds(const std::shared_ptr<kivLink>& link, LinkEntry& entry, bool last) {
    const uint64_t order = entry.order;
    entry.from = link->from().get();
    entry.to = link->to().get();
    // Appended in the usual case; a link whose end changed goes back to its place by order.
    auto place = [&](LinkList& list) {
        if (last || list.empty() || linkEntries_.at(list.back().get()).order < order) {
            list.push_back(link);
            return;
        }
        auto at = std::upper_bound(list.begin(), list.end(), order,
                                   [this](uint64_t o, const auto& l) { return o < linkEntries_.at(l.get()).order; });
        list.insert(at, link);
    };
    if (entry.from) place(ends_.of(entry.from).out);
    // The source's outputs changed, and so may its completion weight.
    if (completion_ && entry.from) runParts().touched(*completion_, entry.from);
    if (entry.to) place(ends_.of(entry.to).in);
}

namespace {

// Takes the link (of `order`) out of one end list, dropping the object's entry once it has no
// links. The list keeps the links' order, so the link is found by it: at the back, where the
// link whose ends are being set stands, or by a binary search, never by a walk of the list
// (a million links between two objects made each change of an end a walk of a million).
template <class OrderOf>
void dropEnd(LinkEndLists& ends, const kivObject* obj, const kivLink* link, uint64_t order, bool outgoing, OrderOf orderOf) {
    if (!obj) return;
    LinkEndLists::Ends* lists = ends.find(obj);
    if (!lists) return;
    auto& list = outgoing ? lists->out : lists->in;
    auto at = list.end();
    if (!list.empty() && list.back().get() == link) {
        at = std::prev(list.end());
    } else {
        at = std::lower_bound(list.begin(), list.end(), order,
                              [&](const auto& l, uint64_t o) { return orderOf(l.get()) < o; });
        if (at != list.end() && at->get() != link) at = list.end();
    }
    if (at != list.end()) list.erase(at);
    if (lists->out.empty() && lists->in.empty()) ends.erase(obj);
}

}  // namespace

kivDiagramm::LinkEntry* kivDiagramm::enterLink(const std::shared_ptr<kivLink>& link) {
    const uint64_t key = kivLinks_.push_back(link);
    saveSet_.add(*link);
    // A link listed twice is indexed once, at its first place.
    auto [entry, fresh] = linkEntries_.try_emplace(link.get(), LinkEntry{key, link->from().get(), link->to().get()});
    if (!fresh) return nullptr;
    if (linkGrid_) linkGrid_->insert(link.get(), key);
    if (contentExtent_) contentExtent_->putLink(link.get(), link->bounds());
    return &entry->second;
}

void kivDiagramm::appendLink(const std::shared_ptr<kivLink>& link) {
    ++linkEndsRevision_;
    if (LinkEntry* entry = enterLink(link)) indexLinkEnds(link, *entry, true);
}

void kivDiagramm::appendLinks(const LinkList& coming) {
    ++linkEndsRevision_;
    if (coming.empty()) return;
    kivLinks_.reserve(kivLinks_.size() + coming.size());
    linkEntries_.reserve(linkEntries_.size() + coming.size());
    // Ends are held by members, by no more than two per link.
    ends_.reserve(std::min(kivObjects_.size(), ends_.size() + 2 * coming.size()));
    // As appendLink, each link in turn, but the end lists are filled once all have their
    // entries. Those filed are the links new to the diagram, which are all of them unless a
    // link comes twice (or is listed already): then only the new ones are gathered.
    constexpr std::size_t kAhead = 8;
    LinkList fresh;
    bool allFresh = true;
    for (std::size_t i = 0; i < coming.size(); ++i) {
        // The entry table of a large load is larger than the cache: the look-up some links
        // ahead is started early, so that the reads overlap.
        if (i + kAhead < coming.size()) linkEntries_.prefetch(coming[i + kAhead].get());
        const auto& link = coming[i];
        const LinkEntry* entry = link ? enterLink(link) : nullptr;
        const bool isNew = entry != nullptr;
        // The source's outputs changed, and so may its completion weight.
        if (entry && completion_ && entry->from) runParts().touched(*completion_, entry->from);
        if (allFresh && !isNew) {
            allFresh = false;
            fresh.assign(coming.begin(), coming.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!allFresh && isNew) {
            fresh.push_back(link);
        }
    }
    ends_.appendAll(allFresh ? coming : fresh);
}

void kivDiagramm::eraseLink(const std::shared_ptr<kivLink>& link) {
    ++linkEndsRevision_;
    auto it = linkEntries_.find(link.get());
    if (it == linkEntries_.end()) return;
    // Each link has one entry: a list as long as the entries has no link twice, and the
    // entry's key finds the link's one place. Otherwise every copy leaves, found by a walk.
    const bool single = kivLinks_.size() == linkEntries_.size();
    if (!(single ? kivLinks_.eraseKey(it->second.order, link.get()) : kivLinks_.eraseValue(link.get()))) return;
    if (linkGrid_) linkGrid_->erase(link.get());
    if (contentExtent_) contentExtent_->erase(link.get());
    const auto orderOf = [this](const kivLink* l) { return linkEntries_.at(l).order; };
    dropEnd(ends_, it->second.from, link.get(), it->second.order, true, orderOf);
    dropEnd(ends_, it->second.to, link.get(), it->second.order, false, orderOf);
    if (completion_ && it->second.from) runParts().touched(*completion_, it->second.from);
    linkEntries_.erase(it);
}

void kivDiagramm::eraseLinks(const LinkList& links) {
    ++linkEndsRevision_;
    if (links.empty()) return;
    std::unordered_set<const kivLink*> leaving;
    leaving.reserve(links.size());
    for (const auto& l : links) leaving.insert(l.get());
    if (kivLinks_.size() == linkEntries_.size()) {
        // Each link once: the keys of the entries find the places.
        for (const kivLink* l : leaving) {
            auto it = linkEntries_.find(l);
            if (it != linkEntries_.end()) kivLinks_.eraseKey(it->second.order, l);
        }
    } else {
        kivLinks_.eraseIf([&](const auto& l) { return leaving.count(l.get()) != 0; });
    }
    // The end lists of the objects at the leaving links' ends are each filtered once: taking
    // the links out one by one would move the rest of a long list for each.
    std::unordered_set<const kivObject*> touched;
    for (const kivLink* link : leaving) {
        if (linkGrid_) linkGrid_->erase(link);
        if (contentExtent_) contentExtent_->erase(link);
        auto it = linkEntries_.find(link);
        if (it == linkEntries_.end()) continue;
        if (it->second.from) touched.insert(it->second.from);
        if (it->second.to) touched.insert(it->second.to);
        if (completion_ && it->second.from) runParts().touched(*completion_, it->second.from);
        linkEntries_.erase(it);
    }
    for (const kivObject* obj : touched) {
        LinkEndLists::Ends* ends = ends_.find(obj);
        if (!ends) continue;
        for (LinkList* list : {&ends->out, &ends->in})
            std::erase_if(*list, [&](const auto& l) { return leaving.count(l.get()) != 0; });
        if (ends->out.empty() && ends->in.empty()) ends_.erase(obj);
    }
}

kivDiagramm::LinkList kivDiagramm::linksAt(const kivObject* obj) const {
    const LinkList& out = linksFrom(obj);
    const LinkList& in = linksTo(obj);
    LinkList all;
    all.reserve(out.size() + in.size());
    auto order = [this](const std::shared_ptr<kivLink>& l) { return linkEntries_.at(l.get()).order; };
    std::merge(out.begin(), out.end(), in.begin(), in.end(), std::back_inserter(all),
               [&](const auto& a, const auto& b) { return order(a) < order(b); });
    // A link from the object to itself comes from both lists.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

void kivDiagramm::setKivLinks(const LinkList& v) {
    ++linkEndsRevision_;
    saveSet_.distrust();
    kivLinks_.clear();
    linkGrid_.reset();
    contentExtent_.reset();
    if (completion_) runParts().clear(*completion_);
    linkEntries_.clear();
    ends_.clear();
    appendLinks(v);
}

void kivDiagramm::linkEndsChanged(kivLink& link) {
    auto it = linkEntries_.find(&link);
    if (it == linkEntries_.end()) return;
    if (it->second.from == link.from().get() && it->second.to == link.to().get()) return;
    ++linkEndsRevision_;
    if (completion_ && it->second.from) runParts().touched(*completion_, it->second.from);
    const auto orderOf = [this](const kivLink* l) { return linkEntries_.at(l).order; };
    dropEnd(ends_, it->second.from, &link, it->second.order, true, orderOf);
    dropEnd(ends_, it->second.to, &link, it->second.order, false, orderOf);
    indexLinkEnds(link.shared_from_this(), it->second, false);
}

bool kivDiagramm::linksAllIn(const kivObject* obj, const LinkSet& links) const {
    const LinkEndLists::Ends* ends = ends_.find(obj);
    if (!ends) return true;
    auto in = [&links](const std::shared_ptr<kivLink>& l) { return links.count(l.get()) != 0; };
    return std::all_of(ends->out.begin(), ends->out.end(), in) && std::all_of(ends->in.begin(), ends->in.end(), in);
}

bool kivDiagramm::holdsEveryLink(const LinkList& distinct) const {
    if (distinct.size() != linkEntries_.size()) return false;
    // Distinct links, as many as the diagram files: all of them when each is one of its own.
    // The table is larger than the cache at 100,000 objects: each look-up starts some ahead.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        if (i + kAhead < distinct.size()) linkEntries_.prefetch(distinct[i + kAhead].get());
        if (linkEntries_.count(distinct[i].get()) == 0) return false;
    }
    return true;
}

const kivDiagramm::LinkList& kivDiagramm::linksFrom(const kivObject* obj) const {
    const LinkEndLists::Ends* ends = ends_.find(obj);
    return ends ? ends->out : kNoLinks;
}

const kivDiagramm::LinkList& kivDiagramm::linksTo(const kivObject* obj) const {
    const LinkEndLists::Ends* ends = ends_.find(obj);
    return ends ? ends->in : kNoLinks;
}

// ---- what drawing asks: members and links near a rectangle ----

void kivDiagramm::memberLinkChanged(kivLink& link) {
    if (linkGrid_) linkGrid_->moved(&link);
    if (contentExtent_) contentExtent_->movedLink(&link, link.bounds());
}

void kivDiagramm::memberLinkChanged(kivLink& link, const platform::Rect& before, const platform::Rect& after) {
    if (linkGrid_) linkGrid_->moved(&link, before, after);
    if (contentExtent_) contentExtent_->movedLink(&link, after);
}

bool kivDiagramm::objectsNear(const platform::Rect& rect, std::vector<kivObject*>& out) {
    out.clear();
    const PlacementGrid& grid = placementGrid();
    if (grid.size() != kivObjects_.size()) return false;
    std::vector<std::pair<uint64_t, kivObject*>> hits;
    grid.forEachNear(rect, [&](const PlacementGrid::Entry& e) {
        hits.emplace_back(e.order, e.object);
        return true;
    });
    for (const auto& g : groups_)
        if (const PlacementGrid::Entry* e = grid.entry(g.get())) hits.emplace_back(e->order, e->object);
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    out.reserve(hits.size());
    for (const auto& [order, o] : hits) out.push_back(o);
    return true;
}

bool kivDiagramm::linksNear(const platform::Rect& rect, std::vector<kivLink*>& out) {
    out.clear();
    if (kivLinks_.size() != linkEntries_.size()) return false;
    if (!linkGrid_) {
        linkGrid_ = std::make_shared<LinkGrid>();
        for (const auto& l : kivLinks_) linkGrid_->insert(l.get(), linkEntries_.at(l.get()).order);
    }
    out = linkGrid_->near(rect);
    return true;
}
