// The keyed archive that carries a selection set on the pasteboard: the members and the links
// between them, relinked by identifier when read and reset so that a paste stores new rows.
#include <algorithm>
#include <mutex>

#include "core/kivObjectSet.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/log/Log.h"

namespace {
constexpr const char* kObjectsKey = "kivObjectSet-kivObjects";
constexpr const char* kLinksKey = "kivObjectSet-kivLinks";
}  // namespace

void kivObjectSet::registerCodingClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        kivObject::registerCodingClasses();
        platform::CodingRegistry::registerClass<kivObjectSet>("kivObjectSet", {"NSObject"});
    });
}

void kivObjectSet::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The links record their ends by row identifier: members without a row get one first.
    if (auto d = diagramm_.lock()) {
        const bool unsaved = std::any_of(kivObjects_.begin(), kivObjects_.end(),
                                         [](const auto& o) { return o->kivID() == 0; });
        if (unsaved) d->save();
    }
    coder.encodeObjects(kObjectsKey, kivObjects_);
    coder.encodeObjects(kLinksKey, kivLinks_);
}

bool kivObjectSet::initWithCoder(platform::KeyedUnarchiver& coder) {
    kivObjects_ = coder.decodeObjects<kivObject>(kObjectsKey).value_or(ObjectList{});
    // Pasteboard data comes from outside: a diagram is never a member of another diagram.
    const size_t decoded = kivObjects_.size();
    std::erase_if(kivObjects_, [](const auto& o) { return std::dynamic_pointer_cast<kivDiagramm>(o) != nullptr; });
    if (kivObjects_.size() != decoded) platform::log::warning("Pasted selection: a diagram among the objects is left out");
    rebuildMembers();
    LinkList links = coder.decodeObjects<kivLink>(kLinksKey).value_or(LinkList{});
    if (coder.failed()) return false;
    diagramm_.reset();
    kivLinks_.clear();
    linkMembers_.clear();
    for (const auto& l : links) {
        l->setDiagramm(nullptr);
        l->setLayer(0);
    }
    relinkLinks(links);
    for (const auto& l : links) {
        // A link whose end is not among the members (or was never stored) cannot be pasted.
        if (!l->from() || !l->to()) {
            platform::log::warning("Pasted selection: a link without both ends is left out");
            continue;
        }
        addLink(l);
    }
    linkMemberTrees();
    clearID();
    for (const auto& o : kivObjects_) {
        o->setDiagramm(nullptr);
        o->setLayers(0);
    }
    rect_ = bounds_ = {};
    setWrongObjects(std::nullopt);
    isObjectsChanged_ = isWrongChanged_ = false;
    checkBounds();
    resetFrame();
    return true;
}

std::vector<uint8_t> kivObjectSet::archivedData(const std::shared_ptr<kivObjectSet>& set) {
    if (!set) return {};
    return platform::KeyedArchiver::archivedData(platform::ArchiveValue(set));
}

std::shared_ptr<kivObjectSet> kivObjectSet::unarchiveObjectSet(const std::vector<uint8_t>& data) {
    registerCodingClasses();
    std::vector<std::string> allowed = kivDiagramm::archiveClasses();
    allowed.push_back("kivObjectSet");
    auto r = platform::KeyedUnarchiver::unarchivedObject<kivObjectSet>(data, std::move(allowed));
    if (!r) {
        platform::log::error("The pasteboard holds no readable selection: " + r.error());
        return nullptr;
    }
    return r.value();
}
