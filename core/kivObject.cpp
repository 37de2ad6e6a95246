// The object record: initial values, identity, flags word, naming, links and posting switches.
#include "core/kivObject.h"

#include <utility>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/ReleasedRecords.h"
#include "core/kivDiagramm.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTiming.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/files/Opener.h"

namespace {

// Store addresses of the application's review and product pages and its store identifier
// come from the product's configuration; none is configured, so nothing matches them.
const std::string kReviewPageAddress;
const std::string kProductPageAddress;
const std::string kStoreIdentifier;

// The right and bottom edges lie outside, so two rectangles that touch never both claim a point
// and an empty one claims none.
bool contains(const platform::Rect& r, const platform::Point& p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

// An empty text counts as no text.
OptString nonEmpty(const OptString& s) {
    if (s && s->empty()) return std::nullopt;
    return s;
}

}  // namespace

kivObject::kivObject() { registerCodingClasses(); }
kivObject::~kivObject() {
    if (keptRow_ != 0) releasedrecords::forget(*this, keptRow_);
    if (isHaveProxy_ && kivType_ == ObjectTypeProxy) {
        // Passes the bare pointer, because shared_from_this cannot be used once destruction has
        // begun; the watch itself may be null.
        if (auto* watch = kivProxyWatch::proxyWatch()) watch->releaseWeakObject(this);
    }
    // The drill-down may be held elsewhere too, so its parent is cleared before this object goes.
    if (drillDown_) drillDown_->setParent(nullptr);
}

std::shared_ptr<kivObject> kivObject::createWithName(const OptString& name, const platform::Rect& rect) {
    return makeRecord<kivObject>(name, rect);
}

std::shared_ptr<kivObject> kivObject::create() { return createWithName(std::nullopt, platform::Rect{}); }

void kivObject::initWithName(const OptString& name, const platform::Rect& rect) {
    name_ = name;
    rect_ = rect;
    // The same -1 that kivMaterialUsage::kUndefinedTime is compared with on the owner: no estimate
    // yet.
    expectedTime_ = optimisticTime_ = pessimisticTime_ = mostLikelyTime_ = -1.0;
    isNeedSave_ = true;
}

void kivObject::setKivID(uint64_t v) {
    if (kivID_ == v) return;
    kivID_ = v;
    identityChanged();
}

void kivObject::setKivGUID(OptString g) {
    if (kivGUID_ == g) return;
    // Moved in: a GUID is longer than a string keeps inline, and a load reads one per row.
    kivGUID_ = std::move(g);
    identityChanged();
}

void kivObject::setRect(const platform::Rect& r) {
    const platform::Rect old = rect_;
    applyRect(r);
    // Compares the result of applyRect rather than the argument, so the diagram hears only of real
    // changes; it also gets the old rectangle.
    if (rect_ == old) return;
    if (auto d = diagramm_.lock()) d->memberRectChanged(*this, old);
}

void kivObject::identityChanged() {
    if (auto d = diagramm_.lock()) d->memberIdentityChanged();
    if (kivType_ == ObjectTypeDiagram) kivDiagramm::cachedIdentityChanged();
}

// Reading can create the identifier: the application's GUID, a hyphen and kivID_, such as ABC-42
// for 42. It is then kept. Without an ID or an application GUID nothing is stored, so a later call
// can still succeed.
OptString kivObject::kivGUID() {
    if (kivGUID_) return kivGUID_;
    if (kivID_ == 0) return std::nullopt;
    auto base = AppDelegate_Base::kivGUID();
    if (!base) return std::nullopt;
    kivGUID_ = *base + "-" + std::to_string(kivID_);
    return kivGUID_;
}

// The current type passes even where no change is allowed; any other must lie in the same section.
bool kivObject::typeCanChange(int32_t code) const {
    if (code == kivType_) return true;
    if (!kivTypeCanChange(kivType_)) return false;
    return kivTypeSection(kivType_) == kivTypeSection(code);
}

// Allows a step across sections, unlike typeCanChange. The four fixed types are barred as source
// and as target, and an object with a drill-down may only become a type that can have one.
bool kivObject::typeCanTransform(int32_t code) {
    auto fixed = [](int32_t c) {
        return c == ObjectTypeGroup || c == ObjectTypeProxy || c == ObjectTypeDiagram || c == ObjectTypeTimeBuffer;
    };
    if (fixed(code) || fixed(kivType_)) return false;
    if (haveDrillDown()) return kivTypeCanDrillDown(code);
    return true;
}

void kivObject::setNewType(int32_t code) {
    // A refused code is dropped without a sign to the caller.
    if (!typeCanChange(code)) return;
    setKivType(code);
    parmChanged();
}

void kivObject::setName(const OptString& n) {
    if (n && name_ && *n == *name_) return;
    if (!isLoadingInProcess_ && drillDown_) {
        const OptString& dn = drillDown_->name();
        // A drill-down that was named after the object follows the rename.
        if ((dn && name_ && *dn == *name_) || (!dn && !name_)) drillDown_->setName(n);
    }
    // Replaced only now, because the comparison with the drill-down's name needs the old one.
    name_ = n;
    if (!isLoadingInProcess_) parmChanged();
}

// Mirror of setFlags: a flag missing from either method would be lost when the word is written and
// read back.
uint64_t kivObject::flags() const {
    uint64_t f = 0;
    if (isCompleteBonusFixed_) f |= ObjectFlagCompleteBonusFixed;
    if (isCalendarPost_) f |= ObjectFlagCalendarPost;
    if (isStartDateFixed_) f |= ObjectFlagStartDateFixed;
    if (isHaveProxy_) f |= ObjectFlagHaveProxy;
    if (isHiddenOrLocked_) f |= ObjectFlagHiddenOrLocked;
    if (isSystemObject_) f |= ObjectFlagSystemObject;
    if (isTOCNoETWarn_) f |= ObjectFlagTOCNoETWarn;
    if (isTOCCriticalPath_) f |= ObjectFlagTOCCriticalPath;
    if (isTOCNeedBuffer_) f |= ObjectFlagTOCNeedBuffer;
    if (isExpandedInGantt_) f |= ObjectFlagExpandedInGantt;
    if (isFlagA_) f |= ObjectFlagA;
    if (isFlagB_) f |= ObjectFlagB;
    if (isFlagC_) f |= ObjectFlagC;
    if (isRemindersPost_) f |= ObjectFlagRemindersPost;
    if (isPreview_) f |= ObjectFlagPreview;
    return f;
}

void kivObject::setFlags(uint64_t f) {
    // This flag is toggled only on a difference, so that completionInputChanged does not run for
    // an unchanged one. The posting flags below are stored bare: the calendar watch is not told,
    // as setIsCalendarPost would do.
    if (isCompleteBonusFixed_ != ((f & ObjectFlagCompleteBonusFixed) != 0)) {
        isCompleteBonusFixed_ = !isCompleteBonusFixed_;
        completionInputChanged();
    }
    isCalendarPost_ = (f & ObjectFlagCalendarPost) != 0;
    isStartDateFixed_ = (f & ObjectFlagStartDateFixed) != 0;
    isHaveProxy_ = (f & ObjectFlagHaveProxy) != 0;
    isHiddenOrLocked_ = (f & ObjectFlagHiddenOrLocked) != 0;
    isSystemObject_ = (f & ObjectFlagSystemObject) != 0;
    isTOCNoETWarn_ = (f & ObjectFlagTOCNoETWarn) != 0;
    isTOCCriticalPath_ = (f & ObjectFlagTOCCriticalPath) != 0;
    isTOCNeedBuffer_ = (f & ObjectFlagTOCNeedBuffer) != 0;
    isExpandedInGantt_ = (f & ObjectFlagExpandedInGantt) != 0;
    isFlagA_ = (f & ObjectFlagA) != 0;
    isFlagB_ = (f & ObjectFlagB) != 0;
    isFlagC_ = (f & ObjectFlagC) != 0;
    isRemindersPost_ = (f & ObjectFlagRemindersPost) != 0;
    isPreview_ = (f & ObjectFlagPreview) != 0;
}

void kivObject::setLinkRefDirect(const OptString& s) {
    OptString v = nonEmpty(s);
    if (v != linkRef()) {
        setRareField(&RareFields::linkRef, v);
        parmChanged();
    }
}

void kivObject::setLinkRef(const OptString& s) {
    setLinkRefDirect(s);
    parmChanged();
}

// Does not report the change; setLinkTitle does that.
void kivObject::setLinkTitleDirect(const OptString& s) {
    OptString v = nonEmpty(s);
    if (v != linkTitle()) setRareField(&RareFields::linkTitle, v);
}

void kivObject::setLinkTitle(const OptString& s) {
    setLinkTitleDirect(s);
    parmChanged();
}

std::optional<std::string> kivObject::linkURL() {
    if (!linkRef()) return std::nullopt;
    if (!kReviewPageAddress.empty() && *linkRef() == kReviewPageAddress) setLinkRef(kProductPageAddress);
    // Without a colon there is no scheme, so the web one is put in front and stored; the next call
    // finds the colon and leaves the text alone.
    if (linkRef() && linkRef()->find(':') == std::string::npos) setLinkRef("http://" + *linkRef());
    return linkRef();
}

void kivObject::activateLink() {
    auto url = linkURL();
    if (!url) return;
    // An empty identifier would be found in every text, hence the test before the search.
    if (isSystemObject_ && !kStoreIdentifier.empty() && linkRef() &&
        linkRef()->find(kStoreIdentifier) != std::string::npos) {
        if (auto d = AppDelegate_Base::sharedDelegate()) d->setIsReviewWritten(true);
    }
    // Only the schemes the opener serves are handed over; a refusal is said, not swallowed.
    if (auto result = platform::Opener::openURL(*url); !result)
        AppDelegate_Base::reportShared(errortext::make(errortext::kLinkNotOpened, result.reason));
}

std::optional<std::string> kivObject::urlToObject() {
    // Without a GUID there is nothing the link could resolve to.
    if (kivType_ != ObjectTypeDiagram) {
        auto g = kivGUID();
        if (!g) return std::nullopt;
        return "plenvio://local/GID:" + *g;
    }
    auto p = parent();
    auto g = p ? p->kivGUID() : std::nullopt;
    if (!g) return std::nullopt;
    // The closing slash tells a link to the diagram under the parent from one to the parent object
    // itself, since both carry the parent's GUID.
    return "plenvio://local/GID:" + *g + "/";
}

void kivObject::setFlowMode(int32_t m) {
    if (m == flowMode_) return;
    flowMode_ = m;
    parmChanged();
    // A row being read is checked with its diagram, once its links are there.
    if (!isLoadingInProcess_) checkSelfFull();
}

void kivObject::setIsCalendarPost(bool v) {
    if (v == isCalendarPost_) return;
    isCalendarPost_ = v;
    parmChanged();
    auto* watch = kivCalendarWatch::calendarWatch();
    if (watch == nullptr) return;
    if (v) {
        watch->addObject(shared_from_this());
    } else if (calendarEventID()) {
        // Only an object that has a calendar event identifier is taken off the watch.
        watch->removeObject(shared_from_this());
    }
}

int32_t kivObject::extAppPostType() const {
    // Tested first, because setExtAppPostType sets the calendar flag for a reminders post as well.
    if (isRemindersPost_) return ExtAppPostReminders;
    if (isCalendarPost_) return ExtAppPostCalendar;
    return ExtAppPostNone;
}

void kivObject::setExtAppPostType(int32_t t) {
    int32_t old = extAppPostType();
    // Any other code counts as no posting.
    int32_t now = (t == ExtAppPostCalendar || t == ExtAppPostReminders) ? t : ExtAppPostNone;
    if (now == old) return;
    isCalendarPost_ = now != ExtAppPostNone;
    isRemindersPost_ = now == ExtAppPostReminders;
    parmChanged();
    auto* watch = kivCalendarWatch::calendarWatch();
    if (watch == nullptr) return;
    if (now == ExtAppPostNone) {
        watch->removeObject(shared_from_this());
    } else if (old == ExtAppPostNone) {
        watch->addObject(shared_from_this());
    } else {
        // The object was and stays posted, so a move between calendar and reminders is a check
        // rather than a removal and an addition.
        watch->checkObject(shared_from_this());
    }
}

bool kivObject::isImagePress(const platform::Point& p) const {
    // With a scale above 0.7 the image takes no press.
    return image_ && imageScale() <= 0.7 && contains(imageRect(), p);
}

bool kivObject::isLinkPress(const platform::Point& p) const { return linkRef() && contains(linkRect(), p); }

void kivObject::setListOrder(int64_t v) {
    if (v == listOrder_) return;
    // The new order is stored before the diagram is told, and the old one goes along, since the
    // object no longer has it.
    const int64_t old = std::exchange(listOrder_, v);
    if (auto d = diagramm_.lock()) d->memberListOrderChanged(*this, old);
    parmChanged();
}

// The diagram is told here too; only the parmChanged of setListOrder is left out.
void kivObject::setListOrderDirect(int64_t v) {
    if (v == listOrder_) return;
    const int64_t old = std::exchange(listOrder_, v);
    if (auto d = diagramm_.lock()) d->memberListOrderChanged(*this, old);
}
