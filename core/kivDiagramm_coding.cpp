// The keyed archive of a diagram (its object part, then its objects, links and layers: the
// whole tree below it) and the moving of an object to another diagram.
#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "core/kivLink.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/runtime/RecordArena.h"

namespace {
constexpr const char* kObjectsKey = "kivDiagramm-kivObjects";
constexpr const char* kLinksKey = "kivDiagramm-kivLinks";
constexpr const char* kLayersKey = "kivDiagramm-kivLayers";
const platform::Point kMovePlace{62, 92};
// A decoded diagram's block may take this many bytes for each byte of its archive: enough for
// the records an archive of that size holds, and no more for a count that its bytes do not
// carry.
constexpr size_t kArenaBytesPerArchiveByte = 8;

// Places the records decoded while it lives in `arena` (on the heap without one), then gives
// the unarchiver back the arena it had: a drill-down decoded inside a member has its own.
class DecodeArena {
public:
    DecodeArena(platform::KeyedUnarchiver& coder, std::shared_ptr<platform::RecordArena> arena)
        : coder_(coder), previous_(coder.recordArena()), arena_(std::move(arena)) {
        coder_.setRecordArena(arena_.get());
    }
    ~DecodeArena() { coder_.setRecordArena(previous_); }
    DecodeArena(const DecodeArena&) = delete;
    DecodeArena& operator=(const DecodeArena&) = delete;

private:
    platform::KeyedUnarchiver& coder_;
    platform::RecordArena* previous_;
    std::shared_ptr<platform::RecordArena> arena_;
};
}  // namespace

void kivDiagramm::encodeWithCoder(platform::KeyedArchiver& coder) const {
    kivObject::encodeWithCoder(coder);
    coder.encodeObjects(kObjectsKey, kivObjects().toVector());
    coder.encodeObjects(kLinksKey, kivLinks().toVector());
    if (kivLayers()) coder.encodeObjects(kLayersKey, *kivLayers());
}

bool kivDiagramm::initWithCoder(platform::KeyedUnarchiver& coder) {
    if (!kivObject::initWithCoder(coder)) return false;
    isTOCNeedBuffer_ = true;
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    LinkList links;
    {
        // The members and links in one block, as a load makes them.
        DecodeArena arena(coder, recordArenaFor(coder.countOfItems(kObjectsKey), coder.countOfItems(kLinksKey),
                                                kArenaBytesPerArchiveByte * coder.archiveSize()));
        setKivObjects(coder.decodeObjects<kivObject>(kObjectsKey).value_or(ObjectList{}));
        links = coder.decodeObjects<kivLink>(kLinksKey).value_or(LinkList{});
    }
    // Each link finds its ends before it joins, so that joining indexes it once.
    for (const auto& l : links) relinkLink(l);
    setKivLinks(links);
    setKivLayers(coder.decodeObjects<kivDiagramLayer>(kLayersKey));
    for (const auto& o : kivObjects()) o->setDiagramm(self);
    for (const auto& l : kivLinks()) l->setDiagramm(self);
    // A group with assignments passes them on to its members again.
    for (const auto& g : groups()) {
        if (g->assignments()) g->hierarchyReassign();
    }
    if (kivLayers()) {
        for (const auto& l : *kivLayers()) l->setObject(self);
    }
    // Diagrams of cloud files stay out of the cache: the sync code places them.
    if (kivDiagrammStore::sharingModeOf(coder.delegate()) == 0) addDiagrammToCache(self);
    return !coder.failed();
}

std::vector<std::string> kivDiagramm::archiveClasses() { return {"kivObject", "kivLink", "kivObjectLink", "kivTiming"}; }

std::shared_ptr<kivDiagramm> kivDiagramm::unarchiveDiagramm(const std::vector<uint8_t>& data,
                                                            platform::CoderDelegate* delegate) {
    auto r = platform::KeyedUnarchiver::unarchivedObject<kivDiagramm>(data, archiveClasses(), delegate);
    if (!r) return nullptr;
    return r.value();
}

void kivDiagramm::move(const std::shared_ptr<kivObject>& obj, const std::shared_ptr<kivDiagramm>& target) {
    if (!obj) return;
    const auto& objects = kivObjects();
    if (std::find(objects.begin(), objects.end(), obj) == objects.end()) return;
    auto to = target;
    if (!to) {
        auto app = AppDelegate_Base::sharedDelegate();
        to = app ? app->rootDiagramm() : nullptr;
    }
    if (!to) return;
    removeObject(obj);
    obj->setDiagrammID(0);
    obj->setIsNeedSave(true);
    obj->setRect(to->safeRectForRect(platform::Rect{kMovePlace.x, kMovePlace.y, obj->rect().width, obj->rect().height}));
    to->addObject(obj);
    // The target's roll-up above gains what the object uses.
    if (obj->useMaterials()) obj->setIsMaterialsChanghed(true);
    obj->save();
}
