#include "core/kivFolderVersion.h"

#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "core/kivObject.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"

namespace {
constexpr const char* kDiagramKey = "kivFolderVersion-diagram";
constexpr const char* kFromDateKey = "From: %@";
constexpr const char* kOriginalVersionKey = "Original version";
// The start of the name of a version kept of this installation's own state.
constexpr const char* kLocalVersionMark = "My version:";
// Part of the name of a version the cloud merge made.
constexpr const char* kCloudVersionMark = "iCloud:";
}  // namespace

std::shared_ptr<kivFolderVersion> kivFolderVersion::create() { return makeObjectLink<kivFolderVersion>(); }

void kivFolderVersion::init() {
    kivObjectLink::init();
    linkType_ = ObjectLinkTypeFolderVersion;
    isNeedSave_ = true;
    diagramm_.reset();
    setVersionDate(platform::Clock::now());
}

std::shared_ptr<kivFolderVersion> kivFolderVersion::createWithVersion(const kivFolderVersion& other) {
    auto v = std::make_shared<kivFolderVersion>();
    v->initWithLink(other);
    return v;
}

std::shared_ptr<kivFolderVersion> kivFolderVersion::copy() const { return createWithVersion(*this); }

void kivFolderVersion::setName(const OptString& name) {
    setStrParm(name);
    setIsNeedSave(true);
}

void kivFolderVersion::setOrderNo(int64_t orderNo) {
    setIntParm(orderNo);
    setIsNeedSave(true);
}

std::optional<double> kivFolderVersion::versionDate() const {
    if (floatParm1() == 0) return std::nullopt;
    return floatParm1();
}

void kivFolderVersion::setVersionDate(const std::optional<double>& date) {
    setFloatParm1(date.value_or(0));
    setIsNeedSave(true);
}

void kivFolderVersion::adopt(const std::shared_ptr<kivDiagramm>& d) {
    diagramm_ = d;
    if (!d) return;
    auto owner = object();
    if (owner && d->diagrammID() == owner->kivID()) d->setParent(owner);
}

std::shared_ptr<kivDiagramm> kivFolderVersion::diagramm() {
    if (diagramm_) return diagramm_;
    // A decoded version has only the diagram that came with the archive.
    if (isTemporaryID_) return nullptr;
    if (linkID_ != 0) adopt(kivDiagramm::loadByID(linkID_));
    if (!diagramm_ && linkGUID_) {
        // The diagram may have been stored again under a new id: find it by GUID.
        linkID_ = kivObject::kivIDbyObjectGID(linkGUID_);
        if (linkID_ != 0) adopt(kivDiagramm::loadByID(linkID_));
    }
    return diagramm_;
}

void kivFolderVersion::setDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    diagramm_ = d;
    linkID_ = d ? d->kivID() : 0;
    if (d) linkGUID_ = d->kivGUID();
    setIsNeedSave(true);
}

std::string kivFolderVersion::dateString() const {
    auto date = versionDate();
    if (!date) return platform::localized(kOriginalVersionKey);
    return platform::format(platform::localized(kFromDateKey), kivObject::dateString(date, false).value_or(""));
}

bool kivFolderVersion::isLocalVersion() const {
    return name() && name()->rfind(kLocalVersionMark, 0) == 0;
}

bool kivFolderVersion::isCloudVersion() const {
    return name() && name()->find(kCloudVersionMark) != std::string::npos;
}

std::string kivFolderVersion::safeName() const {
    if (name() && !name()->empty()) return *name();
    return dateString();
}

void kivFolderVersion::prepareToSave() {
    if (!diagramm_) return;
    // A diagram that got its row after the version was made is recorded now, and the row
    // written again when it named the diagram otherwise.
    const uint64_t id = diagramm_->kivID();
    auto guid = diagramm_->kivGUID();
    if (linkID_ != id || linkGUID_ != guid) isNeedSave_ = true;
    linkID_ = id;
    linkGUID_ = std::move(guid);
}

void kivFolderVersion::save() {
    // A diagram without a row gets one first, so the version's row names it. While it has
    // none (the store refused it, or its save is under way) the version stays owed: its row
    // would name no diagram.
    if (diagramm_ && diagramm_->kivID() == 0) {
        diagramm_->save();
        if (diagramm_->kivID() == 0) return;
    }
    kivObjectLink::save();
    if (diagramm_) diagramm_->save();
}

void kivFolderVersion::encodeWithCoder(platform::KeyedArchiver& coder) const {
    kivObjectLink::encodeWithCoder(coder);
    // Cloud files (sharing modes 1 and 2) carry the folder without its diagrams.
    if (kivDiagrammStore::sharingModeOf(coder.delegate()) != 0) return;
    auto d = const_cast<kivFolderVersion*>(this)->diagramm();
    if (d) coder.encodeObject(kDiagramKey, d);
}

bool kivFolderVersion::initWithCoder(platform::KeyedUnarchiver& coder) {
    if (!kivObjectLink::initWithCoder(coder)) return false;
    diagramm_ = coder.decodeObjectOf<kivDiagramm>(kDiagramKey);
    return true;
}
