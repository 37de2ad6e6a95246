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
#include "platform/foundation/runtime/CutShort.h"

namespace {
constexpr const char* kObjectsKey = "kivDiagramm-kivObjects";
constexpr const char* kLinksKey = "kivDiagramm-kivLinks";
constexpr const char* kLayersKey = "kivDiagramm-kivLayers";
const platform::Point kMovePlace{62, 92};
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
    setKivObjects(coder.decodeObjects<kivObject>(kObjectsKey).value_or(ObjectList{}));
    const LinkList links = coder.decodeObjects<kivLink>(kLinksKey).value_or(LinkList{});
    // Each link finds its ends before it joins, so that joining indexes it once.
    for (const auto& l : links) {
        // An import's reading cut short by a quit: the tree is dropped.
        if (cutshort::isCut()) {
            coder.failWithError("stopped");
            return false;
        }
        relinkLink(l);
    }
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
