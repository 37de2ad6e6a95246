// A selection answers the attribute operations of one object: a getter gives the value the
// members share (or a fixed mixed answer), a setter writes every member the attribute suits.
//
// Skip members (groups, folders, comments, proxies without master) take no part in
// completion, hidden state, time units, estimates and late start; groups take no part in the
// colour channels red, green and blue.
#include <algorithm>
#include <type_traits>

#include "core/kivObjectSet.h"
#include "core/kivAllocation.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivObject.h"
#include "objects/ObjectFont.h"
#include "platform/graphics/Font.h"

namespace {

using Member = std::shared_ptr<kivObject>;
using Members = kivObjectSet::ObjectList;

// Used as `takes` for attributes that suit any member, groups and skip members included.
bool all(const Member&) { return true; }
bool nonSkip(const Member& m) { return !m->isSkipClass(); }
bool notGroup(const Member& m) { return m->kivType() != ObjectTypeGroup; }

// The common value of the members that `takes`: nothing when a member has no value (as
// `hasValue` says), when two values differ, or when no member takes part.
template <class T, class Takes, class Get, class HasValue>
std::optional<T> common(const Members& members, Takes takes, Get get, HasValue hasValue) {
    // Stays empty until a member takes part, so an empty set, or one whose members are all passed
    // over, ends with no value. Values 3, 3 give 3; values 3, 5 give nothing.
    std::optional<T> first;
    for (const auto& m : members) {
        if (!takes(m)) continue;
        T v = get(m);
        // Tested before the comparison, so an unset first member ends the walk as surely as an
        // unset later one.
        if (!hasValue(v)) return std::nullopt;
        if (!first) {
            first = std::move(v);
        } else if (!(*first == v)) {
            return std::nullopt;
        }
    }
    return first;
}

// For attributes without an unset marker: 0 and false count as real values here and can be the
// shared answer.
template <class T, class Takes, class Get>
std::optional<T> common(const Members& members, Takes takes, Get get) {
    return common<T>(members, takes, get, [](const T&) { return true; });
}

// The shared value is itself optional, so common answers an optional of an optional, flattened
// here. A string that is present but empty counts as a value and can be shared.
OptString commonString(const Members& members, OptString (*get)(const Member&)) {
    auto v = common<OptString>(members, all, get, [](const OptString& s) { return s.has_value(); });
    return v ? *v : std::nullopt;
}

// Size 0 stands for unset. Sizes 12, 12 give 12, while 12, 14 and 12, 0 both give 0, so a caller
// cannot tell mixed from unset.
int64_t commonSize(const Members& members, int64_t (*get)(const Member&)) {
    return common<int64_t>(members, all, get, [](int64_t s) { return s != 0; }).value_or(0);
}

// Answers 1 or 0 when the members agree. A set with nothing but skip members, or no members, gets
// kMixedFlag as well.
int32_t triState(const Members& members, bool (*get)(const Member&)) {
    auto v = common<bool>(members, nonSkip, get);
    // This tests whether a common value exists, not the flag itself; a shared false passes on and
    // becomes 0.
    if (!v) return kivObjectSet::kMixedFlag;
    return *v ? 1 : 0;
}

// An estimate in seconds: −1 (unset) ends the walk.
double commonEstimate(const Members& members, double (kivObject::*seconds)() const) {
    // An estimate of 0 is a real value and can be shared. Doubles are compared exactly, so
    // estimates differing by a rounding error count as mixed.
    return common<double>(members, nonSkip, [&](const Member& m) { return ((*m).*seconds)(); },
                          [](double v) { return v != -1; })
        .value_or(kivObjectSet::kMixedEstimate);
}

// An estimate in each member's own unit: a member unset in seconds gives −1.
double commonEstimateInUnits(const Members& members, double (kivObject::*seconds)() const,
                             double (kivObject::*units)()) {
    // The unset test reads seconds in a pass of its own, before the walk below compares values in
    // units. That walk has no unset marker, so without this pass an unset member would be compared
    // like a set one.
    for (const auto& m : members) {
        if (nonSkip(m) && ((*m).*seconds)() == -1) return kivObjectSet::kMixedEstimate;
    }
    // The numbers are compared, not the durations: two members that answer 2 in different units
    // share the value 2, even if their seconds differ.
    return common<double>(members, nonSkip, [&](const Member& m) { return ((*m).*units)(); })
        .value_or(kivObjectSet::kMixedEstimate);
}

// The setter runs first, then the save flag goes up, whether or not the value differs from the old
// one. With `markForSaving` false this helper leaves the flag alone.
template <class Takes, class Set>
void writeEach(const Members& members, Takes takes, Set set, bool markForSaving) {
    for (const auto& m : members) {
        if (!takes(m)) continue;
        set(m);
        if (markForSaving) m->setIsNeedSave(true);
    }
}

// Hands the value to a plain setter of every member that takes part, marking it for saving.
template <class Takes, class V>
void writeAndMark(const Members& members, Takes takes, void (kivObject::*setter)(V), const std::decay_t<V>& v) {
    // V is deduced from the setter alone, because the decayed type of `v` takes no part in
    // deduction. That lets one helper serve setters taking a const reference as well as those
    // taking a plain number.
    writeEach(members, takes, [&](const Member& m) { ((*m).*setter)(v); }, true);
}

// The mean of a colour channel over the members that are not groups and show a colour.
double meanChannel(const Members& members, double (kivObject::*channel)() const) {
    // Fully transparent members are left out so that their channel does not pull the mean. Reds
    // 0.2 and 0.6 beside a transparent member give 0.4.
    double sum = 0;
    int n = 0;
    for (const auto& m : members) {
        if (!notGroup(m) || m->colorAlpha() == 0) continue;
        sum += ((*m).*channel)();
        ++n;
    }
    // Without a counted member the answer is 0, which also avoids a division by zero.
    return n ? sum / n : 0;
}

// A member may answer with an allocation that belongs to another object; the back pointer tells
// the two cases apart. A null allocation is not owned.
bool ownsAllocation(const Member& m, const std::shared_ptr<kivAllocation>& a) { return a && a->object() == m; }

}  // namespace

// Called after a setter has written all members, so the diagram is checked once per change and not
// once per member. A set without a live diagram, such as one read from the pasteboard, does
// nothing here.
void kivObjectSet::checkStatus() const {
    auto d = diagramm_.lock();
    if (!d) return;
    d->setIsNeedCheckStatus(true);
    d->checkCompleteStatusFull();
}

// ---- type ----

int32_t kivObjectSet::kivType() const {
    // An empty set has no common type and answers kMixedType too.
    return common<int32_t>(kivObjects_, all, [](const Member& m) { return m->kivType(); }).value_or(kMixedType);
}

// True for an empty set, as all_of is when there is nothing to test.
bool kivObjectSet::typeCanChange(int32_t type) const {
    return std::all_of(kivObjects_.begin(), kivObjects_.end(), [&](const Member& m) { return m->typeCanChange(type); });
}

// Both queries need agreement from the whole set, while setKivType decides member by member. With
// one member that can only change and one that can only transform, both queries are false, yet
// setKivType handles both.
bool kivObjectSet::typeCanTransform(int32_t type) const {
    return std::all_of(kivObjects_.begin(), kivObjects_.end(),
                       [&](const Member& m) { return m->typeCanTransform(type); });
}

// Changing in place is tried first and keeps the object's identity; transforming replaces the
// object. A member that allows neither is left as it is.
void kivObjectSet::setKivType(int32_t type) {
    for (size_t i = 0; i < kivObjects_.size(); ++i) {
        // A copy of the pointer, not a reference into the list, keeps the old member alive after
        // its slot is overwritten below.
        const Member m = kivObjects_[i];
        if (m->typeCanChange(type)) {
            m->setNewType(type);
        } else if (m->typeCanTransform(type)) {
            // The new object takes the member's place, in the set as in the diagram.
            if (auto made = m->transformTo(type)) {
                // members_ holds raw pointers to the objects in kivObjects_, so both must change
                // together; otherwise membership tests would miss the new object and keep a
                // pointer to the old one. A null result from transformTo leaves both untouched.
                members_.erase(m.get());
                members_.insert(made.get());
                kivObjects_[i] = made;
            }
        }
    }
}

// ---- texts ----

OptString kivObjectSet::name() const {
    return commonString(kivObjects_, [](const Member& m) { return m->name(); });
}

// Marking is switched off here, so any save flag is left to the member's own setter. The
// description, link reference and link title are written the same way.
void kivObjectSet::setName(const OptString& name) {
    writeEach(kivObjects_, all, [&](const Member& m) { m->setName(name); }, false);
}

OptString kivObjectSet::description() const {
    return commonString(kivObjects_, [](const Member& m) { return m->description(); });
}

void kivObjectSet::setDescription(const OptString& desc) {
    writeEach(kivObjects_, all, [&](const Member& m) { m->setDescription(desc); }, false);
}

// ---- completion and hidden state ----

int32_t kivObjectSet::isCompleteBonusFixed() const {
    return triState(kivObjects_, [](const Member& m) { return m->isCompleteBonusFixed(); });
}

// The status check follows the loop, so the diagram sees the new flag on all the members written.
void kivObjectSet::setIsCompleteBonusFixed(bool v) {
    writeEach(kivObjects_, nonSkip, [&](const Member& m) { m->setIsCompleteBonusFixed(v); }, true);
    checkStatus();
}

// No value counts as unset, so 0 may mean a shared 0, differing values or no member taking part:
// 5, 5 give 5, while 5, 8 give 0.
int64_t kivObjectSet::completeBonus() const {
    return common<int64_t>(kivObjects_, nonSkip, [](const Member& m) { return m->completeBonus(); }).value_or(0);
}

void kivObjectSet::setCompleteBonus(int64_t v) {
    writeEach(kivObjects_, nonSkip, [&](const Member& m) { m->setCompleteBonus(v); }, true);
    checkStatus();
}

// Hidden and locked are not told apart: a hidden member beside a locked one still agree, and the
// answer is 1.
int32_t kivObjectSet::isHidden() const {
    return triState(kivObjects_, [](const Member& m) { return m->isHiddenOrLocked(); });
}

// ---- allocation ----

bool kivObjectSet::isCanHaveAllocation() const {
    return std::any_of(kivObjects_.begin(), kivObjects_.end(), [](const Member& m) { return m->isCanHaveAllocation(); });
}

// Builds a summary of the members' own allocations: their one location and the roles they have in
// common. The result is a new object attached to no member, so editing it changes nothing until it
// is passed to setAllocation.
std::shared_ptr<kivAllocation> kivObjectSet::allocation() const {
    std::shared_ptr<kivLocation> location;
    // All bits set is the neutral start for the intersection below: the first member's roles pass
    // through unchanged, and roles 0110 and 0011 then leave 0010.
    uint64_t roles = ~uint64_t{0};
    bool any = false;
    for (const auto& m : kivObjects_) {
        if (!m->isCanHaveAllocation()) continue;
        auto a = m->allocation();
        // An inherited allocation is not the member's own choice; one without a location
        // counts as a difference, whatever the order of the members.
        if (!ownsAllocation(m, a)) return nullptr;
        auto l = a->location();
        // Locations are compared by pointer, so two separate location objects with equal contents
        // count as different. The first member has nothing to compare with and sets the location.
        if (!l || (location && l != location)) return nullptr;
        location = l;
        roles &= a->locationRoles();
        any = true;
    }
    // Without this test a set in which no member can have an allocation would answer with every
    // role bit set and no location.
    if (!any) return nullptr;
    auto made = kivAllocation::create();
    made->setLocation(location);
    made->setLocationRoles(roles);
    return made;
}

// Copies location and roles into an allocation per member; the argument itself is not attached, so
// members do not share one object. Null removes a member's own allocation and leaves an inherited
// one in place.
void kivObjectSet::setAllocation(const std::shared_ptr<kivAllocation>& allocation) {
    for (const auto& m : kivObjects_) {
        if (!m->isCanHaveAllocation()) continue;
        auto own = m->allocation();
        if (ownsAllocation(m, own)) {
            if (allocation) {
                // The member's own allocation is edited in place, so it keeps its identity and its
                // link to the member.
                own->setLocation(allocation->location());
                own->setLocationRoles(allocation->locationRoles());
            } else {
                m->setAllocation(nullptr);
            }
        } else if (allocation) {
            // An inherited allocation belongs to another object, and writing to it would change
            // that object too. The member gets a new one instead, whose back pointer makes
            // ownsAllocation true from then on.
            auto made = kivAllocation::create();
            made->setLocation(allocation->location());
            made->setLocationRoles(allocation->locationRoles());
            made->setObject(m);
            m->setAllocation(made);
        }
        m->setIsNeedSave(true);
    }
}

// ---- external link ----

OptString kivObjectSet::linkRef() const {
    return commonString(kivObjects_, [](const Member& m) { return m->linkRef(); });
}

void kivObjectSet::setLinkRef(const OptString& ref) {
    writeEach(kivObjects_, all, [&](const Member& m) { m->setLinkRef(ref); }, false);
}

OptString kivObjectSet::linkTitle() const {
    return commonString(kivObjects_, [](const Member& m) { return m->linkTitle(); });
}

void kivObjectSet::setLinkTitle(const OptString& title) {
    writeEach(kivObjects_, all, [&](const Member& m) { m->setLinkTitle(title); }, false);
}

// Opens the link of the first member that has one and ignores the rest, so a large selection does
// not open many links at once.
void kivObjectSet::activateLink() {
    for (const auto& m : kivObjects_) {
        if (!m->linkRef()) continue;
        // Activating may change the member's reference, so the old one is kept for comparison. A
        // changed reference is written to the whole set, including members that had another link
        // or none.
        const OptString before = m->linkRef();
        m->activateLink();
        if (m->linkRef() != before) setLinkRef(m->linkRef());
        return;
    }
}

// ---- image and colours ----

std::shared_ptr<platform::Image> kivObjectSet::image() const {
    // Images are compared by pointer: two members with separately loaded copies of one picture
    // count as mixed and give null.
    auto v = common<std::shared_ptr<platform::Image>>(
        kivObjects_, all, [](const Member& m) { return m->image(); },
        [](const std::shared_ptr<platform::Image>& i) { return i != nullptr; });
    return v ? *v : nullptr;
}

void kivObjectSet::setImage(const std::shared_ptr<platform::Image>& image) {
    writeAndMark(kivObjects_, all, &kivObject::setImage, image);
}

double kivObjectSet::colorAlpha() const {
    double sum = 0;
    int n = 0;
    for (const auto& m : kivObjects_) {
        // Stands before the group test on purpose: a transparent group also makes the answer 0,
        // though a visible group adds nothing to the mean. Alphas 0.4 and 0.8 beside a group at 1
        // give 0.6.
        if (m->colorAlpha() == 0) return 0;
        if (!notGroup(m)) continue;
        sum += m->colorAlpha();
        ++n;
    }
    return n ? sum / n : 0;
}

// Groups are written too, unlike with the colour channels, which matches the getter's look at a
// group's alpha.
void kivObjectSet::setColorAlpha(double v) {
    writeAndMark(kivObjects_, all, &kivObject::setColorAlpha, v);
}

// Each channel is averaged on its own, so the colour shown for a mixed selection may be one that
// no member has.
double kivObjectSet::colorRed() const { return meanChannel(kivObjects_, &kivObject::colorRed); }
double kivObjectSet::colorGreen() const { return meanChannel(kivObjects_, &kivObject::colorGreen); }
double kivObjectSet::colorBlue() const { return meanChannel(kivObjects_, &kivObject::colorBlue); }

// Transparent members are written as well, although meanChannel leaves them out when reading.
void kivObjectSet::setColorRed(double v) { writeAndMark(kivObjects_, notGroup, &kivObject::setColorRed, v); }
void kivObjectSet::setColorGreen(double v) { writeAndMark(kivObjects_, notGroup, &kivObject::setColorGreen, v); }
void kivObjectSet::setColorBlue(double v) { writeAndMark(kivObjects_, notGroup, &kivObject::setColorBlue, v); }

// ---- fonts ----

OptString kivObjectSet::nameFontFace() const {
    return commonString(kivObjects_, [](const Member& m) { return m->nameFontFace(); });
}
OptString kivObjectSet::descriptionFontFace() const {
    return commonString(kivObjects_, [](const Member& m) { return m->descriptionFontFace(); });
}
OptString kivObjectSet::descriptionLabelFontFace() const {
    return commonString(kivObjects_, [](const Member& m) { return m->descriptionLabelFontFace(); });
}
int64_t kivObjectSet::nameFontSize() const {
    return commonSize(kivObjects_, [](const Member& m) { return m->nameFontSize(); });
}
int64_t kivObjectSet::descriptionFontSize() const {
    return commonSize(kivObjects_, [](const Member& m) { return m->descriptionFontSize(); });
}
int64_t kivObjectSet::descriptionLabelFontSize() const {
    return commonSize(kivObjects_, [](const Member& m) { return m->descriptionLabelFontSize(); });
}

void kivObjectSet::setNameFontFace(const OptString& face) { writeAndMark(kivObjects_, all, &kivObject::setNameFontFace, face); }
void kivObjectSet::setDescriptionFontFace(const OptString& face) {
    writeAndMark(kivObjects_, all, &kivObject::setDescriptionFontFace, face);
}
void kivObjectSet::setDescriptionLabelFontFace(const OptString& face) {
    writeAndMark(kivObjects_, all, &kivObject::setDescriptionLabelFontFace, face);
}
void kivObjectSet::setNameFontSize(int64_t size) { writeAndMark(kivObjects_, all, &kivObject::setNameFontSize, size); }
void kivObjectSet::setDescriptionFontSize(int64_t size) {
    writeAndMark(kivObjects_, all, &kivObject::setDescriptionFontSize, size);
}
void kivObjectSet::setDescriptionLabelFontSize(int64_t size) {
    writeAndMark(kivObjects_, all, &kivObject::setDescriptionLabelFontSize, size);
}

// Face and size are judged separately: members that share a face but differ in size pass that face
// with size 0, next to the defaults.
platform::gfx::Font kivObjectSet::nameFont() const {
    return objectFont(nameFontFace(), nameFontSize(), kivObject::defaultNameFontSize(), kivObject::defaultNameFont());
}

platform::gfx::Font kivObjectSet::descriptionFont() const {
    return objectFont(descriptionFontFace(), descriptionFontSize(), kivObject::defaultDescriptionFontSize(),
                      kivObject::defaultDescriptionFont());
}

// The bold font is built from the description label's face and size, not from those of the
// description.
platform::gfx::Font kivObjectSet::boldDescriptionFont() const {
    return objectFont(descriptionLabelFontFace(), descriptionLabelFontSize(), kivObject::defaultBoldDescriptionFontSize(),
                      kivObject::defaultBoldDescriptionFont());
}

// ---- time unit, estimates and late start ----

int32_t kivObjectSet::timeUnitType() const {
    // Unit 0 counts as unset, so mixed units, an unset member and a set of skip members all answer
    // 0.
    return common<int32_t>(kivObjects_, nonSkip, [](const Member& m) { return m->timeUnitType(); },
                           [](int32_t u) { return u != 0; })
        .value_or(0);
}

void kivObjectSet::setTimeUnitType(int32_t unit) { writeAndMark(kivObjects_, nonSkip, &kivObject::setTimeUnitType, unit); }

double kivObjectSet::expectedTime() const { return commonEstimate(kivObjects_, &kivObject::expectedTime); }
double kivObjectSet::optimisticTime() const { return commonEstimate(kivObjects_, &kivObject::optimisticTime); }
double kivObjectSet::pessimisticTime() const { return commonEstimate(kivObjects_, &kivObject::pessimisticTime); }
double kivObjectSet::mostLikelyTime() const { return commonEstimate(kivObjects_, &kivObject::mostLikelyTime); }

void kivObjectSet::setExpectedTime(double v) { writeAndMark(kivObjects_, nonSkip, &kivObject::setExpectedTime, v); }
void kivObjectSet::setOptimisticTime(double v) { writeAndMark(kivObjects_, nonSkip, &kivObject::setOptimisticTime, v); }
void kivObjectSet::setPessimisticTime(double v) { writeAndMark(kivObjects_, nonSkip, &kivObject::setPessimisticTime, v); }
void kivObjectSet::setMostLikelyTime(double v) { writeAndMark(kivObjects_, nonSkip, &kivObject::setMostLikelyTime, v); }

// Takes both getters: the one in seconds decides whether a member is unset, the one in units
// supplies the compared value.
double kivObjectSet::expectedTimeInUnits() const {
    return commonEstimateInUnits(kivObjects_, &kivObject::expectedTime, &kivObject::expectedTimeInUnits);
}
double kivObjectSet::optimisticTimeInUnits() const {
    return commonEstimateInUnits(kivObjects_, &kivObject::optimisticTime, &kivObject::optimisticTimeInUnits);
}
double kivObjectSet::pessimisticTimeInUnits() const {
    return commonEstimateInUnits(kivObjects_, &kivObject::pessimisticTime, &kivObject::pessimisticTimeInUnits);
}
double kivObjectSet::mostLikelyTimeInUnits() const {
    return commonEstimateInUnits(kivObjects_, &kivObject::mostLikelyTime, &kivObject::mostLikelyTimeInUnits);
}

// The same number goes to each member that takes part, and reading it in the member's own unit is
// left to the member. Members with different units can therefore end up with different durations.
void kivObjectSet::setExpectedTimeInUnits(double v) {
    writeAndMark(kivObjects_, nonSkip, &kivObject::setExpectedTimeInUnits, v);
}
void kivObjectSet::setOptimisticTimeInUnits(double v) {
    writeAndMark(kivObjects_, nonSkip, &kivObject::setOptimisticTimeInUnits, v);
}
void kivObjectSet::setPessimisticTimeInUnits(double v) {
    writeAndMark(kivObjects_, nonSkip, &kivObject::setPessimisticTimeInUnits, v);
}
void kivObjectSet::setMostLikelyTimeInUnits(double v) {
    writeAndMark(kivObjects_, nonSkip, &kivObject::setMostLikelyTimeInUnits, v);
}

// Here 0 marks an unset value, where the estimates use −1; one member at 0 makes the whole answer
// 0.
double kivObjectSet::lateStartTime() const {
    return common<double>(kivObjects_, nonSkip, [](const Member& m) { return m->lateStartTime(); },
                          [](double v) { return v != 0; })
        .value_or(0);
}

// As with the estimates in units, the unset test uses the plain value first, and the comparison
// then runs on the values in units.
double kivObjectSet::lateStartTimeInUnits() const {
    for (const auto& m : kivObjects_) {
        if (nonSkip(m) && m->lateStartTime() == 0) return 0;
    }
    return common<double>(kivObjects_, nonSkip, [](const Member& m) { return m->lateStartTimeInUnits(); }).value_or(0);
}

void kivObjectSet::setLateStartTime(double v) { writeAndMark(kivObjects_, nonSkip, &kivObject::setLateStartTime, v); }

void kivObjectSet::setLateStartTimeInUnits(double v) {
    writeAndMark(kivObjects_, nonSkip, &kivObject::setLateStartTimeInUnits, v);
}
