// Undo and redo of the canvas's edits.
//
// An edit registers restore operations with the canvas's undo manager; each restore operation,
// when it runs, first registers its own inverse and then acts, so the same operations serve
// undo and redo. The manager groups everything registered while one event is handled into
// one step, named by the action name set last, and keeps the seven most recent steps.
//
// Rules that hold:
// - Every selection is a step ("editing object", "editing link", "select", "deselect"),
//   recorded when it is made, so undo finds what is selected as it was then. The moves and the
//   release of a gesture in an edit mode are one group however many events they span (begun
//   at the first move); its press is an event of its own, so a selection the press made is a
//   step before the gesture's. A later gesture on what is selected records it again at its
//   first change (recordObjectEdit, recordLinkEdit, startMoveSelection).
// - A drag-and-drill made by a release puts back, with its own step, everything where it was
//   before the drag (dragHome_), also when the press selected the object.
// - Registered closures hold the model records themselves (shared ownership), so an object
//   or link deleted by an edit stays alive while a step can bring it back; they hold the
//   canvas raw, which is safe because the canvas owns the manager.
// - Undoing a deletion adds the object back before its links (the inverse of undoAddObject
//   registers the links first, so they run last).
// - After a step, the objects that came back (undoObjects) have their run state checked
//   again in plan and in real mode; the list is emptied after each step and on reset.
// - Routes are kept as plain values (kivLinkRoute), never as link records. A selection's move
//   is kept as one record of every member's rectangle and every link at a member (Places),
//   each link once: what is put back is what a restore per member and per link end gave.
//   The move fills the record as it goes, each member and link as it was just before the
//   move changed it; a link the move only translates keeps no ends (a move changes no link's
//   ends), the others keep theirs.
#include <algorithm>
#include <memory>
#include <memory_resource>
#include <unordered_set>

#include "canvas/editing/kivUndoMenuController.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/PointerMap.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivTiming.h"
#include "platform/foundation/runtime/IdleWork.h"
#include "platform/foundation/runtime/Invariant.h"
#include "platform/foundation/runtime/KeptBlocks.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/PopoverController.h"

using platform::ui::Device;

bool kivDiagView::isUndoRedoActive() { return undoManager_->canUndo() || undoManager_->canRedo(); }

void kivDiagView::sendUndoState() {
    if (delegate_ != nullptr) delegate_->setUndoState(isUndoRedoActive());
}

void kivDiagView::setUndoActionName(const char* key) { undoManager_->setActionName(platform::localized(key)); }

// ---- registering ----

void kivDiagView::registerUndoAddObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    undoManager_->registerUndo(this, [this, obj] { undoAddObject(obj); });
}

void kivDiagView::registerUndoAddObjects(const std::vector<std::shared_ptr<kivObject>>& objects) {
    if (objects.empty()) return;
    undoManager_->registerUndo(this, [this, objects] { undoAddObjects(objects); });
}

void kivDiagView::registerUndoListOrders(const ListOrders& numbers) {
    // Only when the step changed one of them.
    const bool changed = std::any_of(numbers.begin(), numbers.end(),
                                     [](const auto& n) { return n.first->listOrder() != n.second; });
    if (changed) undoManager_->registerUndo(this, [this, numbers] { undoRestoreListOrders(numbers); });
}

void kivDiagView::undoRestoreListOrders(const ListOrders& numbers) {
    ListOrders now;
    now.reserve(numbers.size());
    for (const auto& n : numbers) now.emplace_back(n.first, n.first->listOrder());
    undoManager_->registerUndo(this, [this, now] { undoRestoreListOrders(now); });
    for (const auto& [o, number] : numbers)
        if (o->listOrder() != number) o->setListOrder(number);
    if (diagramm_) diagramm_->setSortedObjects(std::nullopt);
}

void kivDiagView::registerUndoDeleteLink(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    undoManager_->registerUndo(this, [this, link] { undoDeleteLink(link); });
}

void kivDiagView::registerUndoAddLink(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    undoManager_->registerUndo(this, [this, link] { undoAddLink(link); });
}

// ---- the restore operations ----

void kivDiagView::undoRestoreObject(const std::shared_ptr<kivObject>& obj, const platform::Rect& r) {
    if (!obj) return;
    if (diagramm_) {
        // The routes of the links at the object follow it; they are put back with it.
        for (const auto& link : diagramm_->linksAt(obj.get()))
            undoManager_->registerUndo(this, [this, link, saved = link->route()] { undoRestoreLink(link, saved); });
    }
    const platform::Rect now = obj->rect();
    undoManager_->registerUndo(this, [this, obj, now] { undoRestoreObject(obj, now); });
    if (r == now) return;
    obj->setRect(r);
    obj->objectChanged();
}

void kivDiagView::undoRestoreLink(const std::shared_ptr<kivLink>& link, const kivLinkRoute& saved) {
    if (!link) return;
    undoManager_->registerUndo(this, [this, link, current = link->route()] { undoRestoreLink(link, current); });
    link->setupLinkFrom(saved);
}

namespace {

// The first block of a record's kept points, from a few points per link up to a block worth
// keeping (the following ones grow from it).
size_t pointsFirstBlock(size_t links) {
    return std::clamp(links * 4 * sizeof(kivLinkPoint), size_t{1024}, platform::KeptBlocks::kLargeBlock);
}
// The most memory of dropped records kept for the next: two records of a 100,000-object drag.
constexpr size_t kPlacesMemoryKept = size_t{64} << 20;

}  // namespace

const std::shared_ptr<platform::KeptBlocks>& kivDiagView::placesMemory() {
    if (!placesMemory_) placesMemory_ = std::make_shared<platform::KeptBlocks>(kPlacesMemoryKept);
    return placesMemory_;
}

struct kivDiagView::MovedRecords {
    kivObjectSet::ObjectList objects;
    kivObjectSet::LinkList links;
    bool operator==(const MovedRecords&) const = default;
};

struct kivDiagView::Places final : kivObjectSet::MoveWitness {
    // Where the large parts below come from (first, so that it goes last).
    std::shared_ptr<platform::KeptBlocks> blocks;
    // The objects and the links a move only translates, held here: rects[i] is the rectangle of
    // records->objects[i], points[i] the points of records->links[i] (the rest of such a link
    // stays as it is). Records of moves of one selection share them.
    std::shared_ptr<const MovedRecords> records;
    std::pmr::vector<platform::Rect> rects;
    struct Points {
        const kivLinkPoint* at = nullptr;
        size_t count = 0;
    };
    std::pmr::vector<Points> points;
    // The kept points, in one run of memory (a large selection has many). Declared before the
    // routes whose points it holds, so that it goes after them. It lives on the heap so that a
    // route that outlived it would hand its points back into freed memory, which the address
    // sanitizer reports (the drag tests run under it).
    std::unique_ptr<std::pmr::monotonic_buffer_resource> memory;
    // Links whose whole route is kept (an end of theirs follows a moved object), each once.
    std::vector<std::pair<std::shared_ptr<kivLink>, kivLinkRoute>> routes;
    PointerMap<const kivLink*, bool> routed;

    Places(std::shared_ptr<const MovedRecords> held, std::shared_ptr<platform::KeptBlocks> kept)
        : blocks(std::move(kept)),
          records(std::move(held)),
          rects(blocks.get()),
          points(blocks.get()),
          memory(std::make_unique<std::pmr::monotonic_buffer_resource>(pointsFirstBlock(records->links.size()),
                                                                       blocks.get())) {
        rects.reserve(records->objects.size());
        points.reserve(records->links.size());
    }

    void keepRect(const kivObject& obj) {
        PV_CHECK_INVARIANT(rects.size() < records->objects.size() && records->objects[rects.size()].get() == &obj
                               ? std::string()
                               : "an object kept out of its place in the held records");
        rects.push_back(obj.rect());
    }
    void keepPoints(const kivLink& link) {
        PV_CHECK_INVARIANT(points.size() < records->links.size() && records->links[points.size()].get() == &link
                               ? std::string()
                               : "a link kept out of its place in the held records");
        const auto count = static_cast<size_t>(link.count());
        auto* at = count > 0 ? static_cast<kivLinkPoint*>(memory->allocate(count * sizeof(kivLinkPoint), alignof(kivLinkPoint)))
                             : nullptr;
        if (count > 0) std::uninitialized_copy_n(link.points(), count, at);
        points.push_back(Points{at, count});
    }
    void keepRoute(const std::shared_ptr<kivLink>& link) {
        if (routed.try_emplace(link.get(), true).second) routes.emplace_back(link, link->route(memory.get()));
    }

    // A selection's move tells what it is about to change, in the order of the set's lists.
    void memberMoves(const std::shared_ptr<kivObject>& obj) override { keepRect(*obj); }
    void memberLinkMoves(const std::shared_ptr<kivLink>& link) override { keepPoints(*link); }
    void borderLinkMoves(const std::shared_ptr<kivLink>& link) override { keepRoute(link); }
};

namespace {

// One object's rectangle and the links at it as they are now.
std::shared_ptr<const kivDiagView::Places> placesOf(const kivDiagramm& d, const std::shared_ptr<kivObject>& obj,
                                                    std::shared_ptr<platform::KeptBlocks> blocks) {
    auto places = std::make_shared<kivDiagView::Places>(
        std::make_shared<const kivDiagView::MovedRecords>(kivDiagView::MovedRecords{{obj}, {}}), std::move(blocks));
    places->keepRect(*obj);
    for (const auto& link : d.linksAt(obj.get())) places->keepRoute(link);
    return places;
}

// The same objects and links as `kept`, as they are now.
std::shared_ptr<const kivDiagView::Places> placesNow(const kivDiagView::Places& kept) {
    auto places = std::make_shared<kivDiagView::Places>(kept.records, kept.blocks);
    places->routes.reserve(kept.routes.size());
    for (const auto& obj : kept.records->objects) places->keepRect(*obj);
    for (const auto& link : kept.records->links) places->keepPoints(*link);
    for (const auto& [link, route] : kept.routes) places->keepRoute(link);
    return places;
}

}  // namespace

namespace {

// Whether a record of a move of so many objects and links has a part whose memory is kept for
// the next (KeptBlocks::kLargeBlock: about 2,000 objects or 4,000 links). A smaller record
// would leave the first drag nothing, or only its points' first block, which the canvas would
// then hold for no gain.
bool keepsItsMemory(size_t objects, size_t links) {
    return objects * sizeof(platform::Rect) >= platform::KeptBlocks::kLargeBlock ||
           links * sizeof(kivDiagView::Places::Points) >= platform::KeptBlocks::kLargeBlock;
}

}  // namespace

void kivDiagView::prepareMoveRecord() {
    std::weak_ptr<View> weak = weak_from_this();
    platform::doWhenIdle("canvas.moveRecord", [weak] {
        auto canvas = std::static_pointer_cast<kivDiagView>(weak.lock());
        if (!canvas || !canvas->diagramm_) return;
        const kivDiagramm& d = *canvas->diagramm_;
        // The diagram as it is now: an edit since the ask may have grown it.
        if (!keepsItsMemory(d.kivObjects().size(), d.kivLinks().size())) return;
        auto records = std::make_shared<const MovedRecords>(MovedRecords{d.kivObjects().toVector(), d.kivLinks().toVector()});
        Places record(std::move(records), canvas->placesMemory());
        for (const auto& obj : record.records->objects) record.keepRect(*obj);
        for (const auto& link : record.records->links) record.keepPoints(*link);
    });
}

void kivDiagView::undoRestorePlaces(const std::shared_ptr<const Places>& saved) {
    if (!saved) return;
    undoManager_->registerUndo(this, [this, now = placesNow(*saved)] { undoRestorePlaces(now); });
    if (diagramm_) diagramm_->willMoveMany(saved->rects.size(), saved->points.size() + saved->routes.size());
    // Backwards, as the restores per member ran; rectangles are set as they are (the links
    // come back with their own routes).
    const MovedRecords& records = *saved->records;
    for (size_t i = saved->rects.size(); i-- > 0;) {
        kivObject& obj = *records.objects[i];
        if (obj.rect() == saved->rects[i]) continue;
        obj.setRect(saved->rects[i]);
        obj.objectChanged();
    }
    for (auto it = saved->routes.rbegin(); it != saved->routes.rend(); ++it) it->first->setupLinkFrom(it->second);
    // A translated link comes back through the same restore, with its kept points and the rest
    // as it is.
    kivLinkRoute route;
    for (size_t i = saved->points.size(); i-- > 0;) {
        kivLink& link = *records.links[i];
        route.from = link.from();
        route.to = link.to();
        route.port = link.port();
        route.outPort = link.outPort();
        route.layer = link.layer();
        route.forsedLink = link.forsedLink();
        route.points.assign(saved->points[i].at, saved->points[i].at + saved->points[i].count);
        link.setupLinkFrom(route);
    }
}

void kivDiagView::keepDragHome() {
    if (!dragHome_ && diagramm_ && editedObject_ && editedObject_ != diagramm_)
        dragHome_ = placesOf(*diagramm_, editedObject_, placesMemory());
}

void kivDiagView::registerUndoDragHome() {
    if (!dragHome_) return;
    undoManager_->registerUndo(this, [this, saved = dragHome_] { undoRestorePlaces(saved); });
}

void kivDiagView::undoRestoreSelection(const std::shared_ptr<kivObjectSet>& set, const platform::Rect& r) {
    if (!set) return;
    const platform::Rect now = set->rect();
    undoManager_->registerUndo(this, [this, set, now] { undoRestoreSelection(set, now); });
    set->setRect(r);
    sendUndoState();
}

void kivDiagView::undoAddObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    if (diagramm_) {
        for (const auto& link : diagramm_->linksAt(obj.get())) registerUndoDeleteLink(link);
    }
    undoManager_->registerUndo(this, [this, obj] { undoDeleteObject(obj); });
    if (diagramm_) diagramm_->deleteObject(obj);
}

void kivDiagView::undoAddObjects(const std::vector<std::shared_ptr<kivObject>>& objects) {
    if (objects.size() == 1) {
        undoAddObject(objects.front());
        return;
    }
    if (objects.empty() || !diagramm_) return;
    // The same registrations as one undoAddObject after the other; a link between two of the
    // objects is registered once, as it would be gone when the second one is deleted.
    std::unordered_set<const kivLink*> registered;
    bool materials = false;
    for (const auto& obj : objects) {
        for (const auto& link : diagramm_->linksAt(obj.get()))
            if (registered.insert(link.get()).second) registerUndoDeleteLink(link);
        undoManager_->registerUndo(this, [this, obj] { undoDeleteObject(obj); });
        materials = materials || obj->useMaterials();
    }
    // The parent's roll-up loses what the deleted objects used.
    if (materials) diagramm_->setIsMaterialsChanghed(true);
    kivObjectSet gone(diagramm_);
    gone.setKivObjects(objects);
    diagramm_->removeObjectSet(gone);
}

void kivDiagView::undoDeleteObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    registerUndoAddObject(obj);
    if (!diagramm_) return;
    diagramm_->restoreObject(obj);
    // Its row was deleted with it: the next save writes it again.
    obj->setIsNeedSave(true);
    if (obj->haveDrillDown()) {
        if (auto inner = obj->drillDown()) kivDiagramm::addDiagrammToCache(inner);
    }
    undoObjects_.push_back(obj);
}

void kivDiagView::undoAddLink(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    undoManager_->registerUndo(this, [this, link] { undoDeleteLink(link); });
    if (diagramm_) diagramm_->deleteLink(link);
}

void kivDiagView::undoDeleteLink(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    registerUndoAddLink(link);
    if (!diagramm_) return;
    diagramm_->addLink(link);
    link->setIsNeedSave(true);
    undoLinks_.push_back(link);
}

void kivDiagView::undoDragAndDrill() {
    undoManager_->registerUndo(this, [this] { undoDragAndDrill(); });
    setUndoActionName("drag&drill");
}

// ---- recorded edits ----

void kivDiagView::beginGestureStep() {
    // A gesture whose end never came (the touch went elsewhere) ends here first.
    endGestureStep();
    undoManager_->beginUndoGrouping();
    isGestureStepOpen_ = true;
}

void kivDiagView::endGestureStep() {
    if (!isGestureStepOpen_) return;
    isGestureStepOpen_ = false;
    undoManager_->endUndoGrouping();
}

void kivDiagView::recordEditingObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    // Called directly: it registers its inverse and the routes, and leaves the rectangle.
    undoRestoreObject(obj, obj->rect());
    setUndoActionName("editing object");
    sendUndoState();
}

void kivDiagView::recordEditingLink(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    // The route as it is now comes back on undo.
    undoManager_->registerUndo(this, [this, link, saved = link->route()] { undoRestoreLink(link, saved); });
    setUndoActionName("editing link");
    sendUndoState();
}

void kivDiagView::recordObjectEdit() {
    if (isObjectEditRecorded_ || !editedObject_ || editedObject_ == diagramm_) return;
    recordEditingObject(editedObject_);
    isObjectEditRecorded_ = true;
}

void kivDiagView::recordLinkEdit() {
    if (isLinkEditRecorded_ || !editedLink_) return;
    recordEditingLink(editedLink_);
    isLinkEditRecorded_ = true;
}

void kivDiagView::startMoveSelection(double dx, double dy) {
    if (!editedSet_) return;
    std::shared_ptr<Places> places;
    if (diagramm_) {
        // The records a move of the same selection holds already are shared rather than held
        // again one by one.
        auto records = lastMovedRecords_.lock();
        if (!records || records->objects != editedSet_->kivObjects() || records->links != editedSet_->kivLinks()) {
            records = std::make_shared<const MovedRecords>(MovedRecords{editedSet_->kivObjects(), editedSet_->kivLinks()});
            lastMovedRecords_ = records;
        }
        // Filled by the move itself, with each member and link as it was just before the move
        // changed it: the pass that moves them finds them at hand.
        places = std::make_shared<Places>(std::move(records), placesMemory());
        undoManager_->registerUndo(this, [this, saved = std::shared_ptr<const Places>(places)] { undoRestorePlaces(saved); });
    } else {
        for (const auto& obj : editedSet_->kivObjects()) undoRestoreObject(obj, obj->rect());
    }
    undoRestoreSelection(editedSet_, editedSet_->rect());
    editedSet_->moveBy(dx, dy, places.get());
    becomeFirstResponder();
    setUndoActionName("moving selection");
    sendUndoState();
}

void kivDiagView::linkDidAdded(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    registerUndoAddLink(link);
    setUndoActionName("adding link");
    sendUndoState();
    update();
}

void kivDiagView::linkWillDeleted(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    registerUndoDeleteLink(link);
    setUndoActionName("deleting link");
    sendUndoState();
}

// ---- after a step ----

void kivDiagView::undoManagerDidUndo() {
    const auto objects = std::move(undoObjects_);
    const auto links = std::move(undoLinks_);
    undoObjects_.clear();
    undoLinks_.clear();
    if (diagramm_ && (!objects.empty() || !links.empty())) {
        // What a later part of the same step took out again is skipped.
        bool checked = false;
        for (const auto& obj : objects) {
            if (!diagramm_->hasMember(obj.get())) continue;
            diagramm_->checkObject(obj, nullptr);
            diagramm_->waveFromObject(obj, nullptr, kivTiming::kPlan);
            diagramm_->waveFromObject(obj, nullptr, kivTiming::kReal);
            checked = true;
        }
        // A link that came back changes what its target waits for, as adding it did.
        for (const auto& link : links) {
            const auto& in = diagramm_->linksTo(link->to().get());
            if (std::find(in.begin(), in.end(), link) == in.end()) continue;
            diagramm_->checkObjectFull(link->to(), nullptr);
            checked = true;
        }
        // The completion status is the diagram's: asked once everything that came back has
        // been checked.
        if (checked) {
            for (int32_t mode : {kivTiming::kPlan, kivTiming::kReal}) {
                diagramm_->setIsNeedCheckStatus(true);
                diagramm_->checkCompleteStatus(mode);
            }
        }
    }
    sendUndoState();
    cancelCurrentModeInUndo(true);
    checkAtRest();
}

void kivDiagView::undoManagerDidRedo() { undoManagerDidUndo(); }

// ---- the undo menu ----

void kivDiagView::showUndoMenu(const std::shared_ptr<platform::ui::BarButtonItem>& item) {
    if (!Device::isTablet()) {
        if (undoManager_->canUndo()) {
            undoManager_->undo();
        } else if (undoManager_->canRedo()) {
            undoManager_->redo();
        }
        sendUndoState();
        update();
        return;
    }
    auto menu = std::make_shared<kivUndoMenuController>(this);
    if (presentPopover_) presentPopover_->dismiss(true);
    auto popover = platform::ui::PopoverController::create(menu);
    popover->setPopoverContentSize(menu->preferredContentSize());
    popover->passthroughViews.clear();
    // A tap outside closes it as dismissUndoMenu would.
    popover->didDismiss = [this](platform::ui::PopoverController& closed) {
        if (presentPopover_.get() == &closed) presentPopover_.reset();
    };
    presentPopover_ = popover;
    if (item) {
        popover->presentFromBarButtonItem(*item, platform::ui::ArrowAny, true);
    } else {
        popover->presentFromRect(platform::Rect{ancorPoint_.x - 10, ancorPoint_.y, 20, 20}, this, platform::ui::ArrowAny,
                                 true);
    }
}

void kivDiagView::dismissUndoMenu() {
    becomeFirstResponder();
    if (Device::isTablet() && presentPopover_) {
        presentPopover_->dismiss(true);
        presentPopover_.reset();
    }
}
