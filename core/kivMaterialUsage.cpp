// The material usage record: its material, flags, amounts, three-point estimate, runs and
// safety buffer.
#include "core/kivMaterialUsage.h"

#include "core/WorkCalendars.h"
#include "core/kivMaterialResource.h"
#include "core/kivObject.h"
#include "objects/ColorIdentifiers.h"

namespace {

constexpr int64_t kNewIterationRatio = 100;
constexpr double kPercent = 100.0;
constexpr double kAlertShare = 0.25;
constexpr double kWarningShare = 0.5;

}  // namespace

std::shared_ptr<kivMaterialUsage> kivMaterialUsage::create() { return makeObjectLink<kivMaterialUsage>(); }

// Writes the fields directly, so no owner is marked. The ratio of 100 percent makes each further
// run count as much as the first.
void kivMaterialUsage::init() {
    kivObjectLink::init();
    linkType_ = ObjectLinkTypeMaterialUsage;
    intParm_[2] = kNewIterationRatio;
    resource_.reset();
    isNeedSave_ = true;
}

void kivMaterialUsage::initWithUsage(const kivMaterialUsage& other) {
    init();
    initWithLink(other);
}

std::shared_ptr<kivMaterialUsage> kivMaterialUsage::copy() const {
    auto u = std::make_shared<kivMaterialUsage>();
    u->initWithUsage(*this);
    return u;
}

void kivMaterialUsage::markOwner() {
    if (auto owner = object()) owner->setIsMaterialsChanghed(true);
}

// ---- material ----

std::shared_ptr<kivMaterialResource> kivMaterialUsage::resource() {
    // Looked up on first use; a lookup that finds nothing leaves the pointer empty, so the next
    // call tries again.
    if (!resource_ && linkID_ != 0) resource_ = kivMaterialResource::mtResourceByID(linkID_);
    return resource_;
}

void kivMaterialUsage::setResource(const std::shared_ptr<kivMaterialResource>& resource) {
    if (resource == resource_) return;
    // Stored before setResourceID, which keeps a held material only if its identifier matches. A
    // null material gives identifier 0; one with the same identifier just replaces the pointer and
    // marks nothing.
    resource_ = resource;
    setResourceID(resource ? resource->kivID() : 0);
}

void kivMaterialUsage::setResourceID(uint64_t id) {
    if (id == linkID_) return;
    linkID_ = id;
    // A material set together with its identifier is kept; any other is looked up again.
    if (resource_ && resource_->kivID() != id) resource_.reset();
    markOwner();
    setIsNeedSave(true);
}

// ---- flags ----

void kivMaterialUsage::setFlagBit(uint64_t bit, bool v) {
    if (v) {
        flags_ |= bit;
    } else {
        flags_ &= ~bit;
    }
}

bool kivMaterialUsage::isProducing() const { return (flags_ & MaterialUsageFlagProducing) != 0; }

void kivMaterialUsage::setIsProducing(bool v) {
    setFlagBit(MaterialUsageFlagProducing, v);
    markOwner();
    setIsNeedSave(true);
}

bool kivMaterialUsage::isInTotal() const { return (flags_ & MaterialUsageFlagInTotal) != 0; }

void kivMaterialUsage::setIsInTotal(bool v) {
    setFlagBit(MaterialUsageFlagInTotal, v);
    setIsNeedSave(true);
}

// ---- amounts ----

void kivMaterialUsage::setAmountDirect(double v) {
    if (v == floatParm_[0]) return;
    floatParm_[0] = v;
    markOwner();
    setIsNeedSave(true);
}

// Validation runs even if the value is unchanged, first for the plan and then for the real mode;
// only the store in setAmountDirect is skipped.
void kivMaterialUsage::setAmount(double v) {
    setAmountDirect(v);
    auto owner = object();
    if (!owner) return;
    auto self = std::static_pointer_cast<kivMaterialUsage>(shared_from_this());
    owner->validateMtUsage(self, TimingModePlan);
    owner->validateMtUsage(self, TimingModeReal);
    owner->setIsMaterialsChanghed(true);
}

// Unlike setAmountPlanDirect, this one also has the owner validate the sync; setAmountReal only
// forwards here.
void kivMaterialUsage::setAmountRealDirect(double v) {
    if (v == floatParm_[1]) return;
    floatParm_[1] = v;
    if (auto owner = object()) {
        owner->validateSyncOfMtUsage(std::static_pointer_cast<kivMaterialUsage>(shared_from_this()));
        owner->setIsMaterialsChanghed(true);
    }
    setIsNeedSave(true);
}

void kivMaterialUsage::setAmountPlanDirect(double v) {
    if (v == floatParm_[2]) return;
    floatParm_[2] = v;
    setIsNeedSave(true);
}

void kivMaterialUsage::setAmountPlan(double v) {
    setAmountPlanDirect(v);
    if (auto owner = object()) {
        owner->validateSyncOfMtUsage(std::static_pointer_cast<kivMaterialUsage>(shared_from_this()));
        owner->setIsMaterialsChanghed(true);
    }
}

// The array also holds the three points or, in a composed usage, its count and buffer, so those go
// to 0 as well.
void kivMaterialUsage::clearAmounts() {
    for (auto& v : floatParm_) v = 0;
}

// ---- three-point estimate ----

double kivMaterialUsage::optimistic() const { return isComposed() ? 0 : floatParm_[3]; }
double kivMaterialUsage::pessimistic() const { return isComposed() ? 0 : floatParm_[4]; }
double kivMaterialUsage::mostLikely() const { return isComposed() ? 0 : floatParm_[5]; }

// The three setters keep the given points in the order optimistic, most likely, pessimistic by
// moving the new value to its neighbour, not the neighbours: 15 with a most likely of 10 becomes
// 10. A 0 skips this, since it removes the point, and a point at 0 sets no bound.
void kivMaterialUsage::setOptimistic(double v) {
    if (isComposed()) return;
    const double m = floatParm_[5], p = floatParm_[4];
    if (v != 0) {
        if (m != 0 && m < v) v = m;
        if (p != 0 && p < v) v = p;
    }
    if (v == floatParm_[3]) return;
    floatParm_[3] = v;
    calculateAmount();
    setIsNeedSave(true);
}

void kivMaterialUsage::setMostLikely(double v) {
    if (isComposed()) return;
    const double o = floatParm_[3], p = floatParm_[4];
    if (v != 0) {
        if (o != 0 && o > v) v = o;
        if (p != 0 && p < v) v = p;
    }
    if (v == floatParm_[5]) return;
    floatParm_[5] = v;
    setIsNeedSave(true);
    calculateAmount();
}

void kivMaterialUsage::setPessimistic(double v) {
    if (isComposed()) return;
    const double o = floatParm_[3], m = floatParm_[5];
    if (v != 0) {
        if (o != 0 && o > v) v = o;
        if (m != 0 && m > v) v = m;
    }
    if (v == floatParm_[4]) return;
    floatParm_[4] = v;
    setIsNeedSave(true);
    calculateAmount();
}

// The R methods return a given point or derive it. With no point at all they spread the amount, 10
// giving 5, 10 and 15; with two they space the three evenly, so 10 and 16 give 4 here; with one
// they use the proportion 1 to 2 to 3.
double kivMaterialUsage::optimisticR() const {
    const double a = amount(), o = optimistic(), m = mostLikely(), p = pessimistic();
    if (o != 0) return o;
    if (a != 0 && p == 0 && m == 0) return a / 2;
    if (p != 0 && m != 0) return 2 * m - p;
    if (p != 0) return p / 3;
    if (m != 0) return m / 2;
    return 0;
}

double kivMaterialUsage::mostLikelyR() const {
    const double a = amount(), o = optimistic(), m = mostLikely(), p = pessimistic();
    if (m != 0) return m;
    if (a != 0 && p == 0 && o == 0) return a;
    if (p != 0 && o != 0) return (p + o) / 2;
    if (p != 0) return 2 * p / 3;
    if (o != 0) return 2 * o;
    return 0;
}

double kivMaterialUsage::pessimisticR() const {
    const double a = amount(), o = optimistic(), m = mostLikely(), p = pessimistic();
    if (p != 0) return p;
    if (a != 0 && m == 0 && o == 0) return 1.5 * a;
    if (m != 0 && o != 0) return 2 * m - o;
    if (m != 0) return 1.5 * m;
    if (o != 0) return 3 * o;
    return 0;
}

void kivMaterialUsage::calculateAmount() {
    if (amount() == 0 && optimistic() == 0 && mostLikely() == 0 && pessimistic() == 0) {
        setAmount(0);
        return;
    }
    // Weighted mean with the most likely point counted four times: 4, 10 and 22 give 11. An amount
    // without points returns to itself, since 5, 10 and 15 give 10.
    setAmount((optimisticR() + 4 * mostLikelyR() + pessimisticR()) / 6);
}

// Not a plain read: with points but no amount it computes and stores the amount, which also makes
// the owner validate the usage.
double kivMaterialUsage::amountR() {
    if (amount() != 0) return amount();
    if (optimistic() == 0 && mostLikely() == 0 && pessimistic() == 0) return 0;
    calculateAmount();
    return amount();
}

// ---- period, runs and totals ----

void kivMaterialUsage::setPeriodUnits(int32_t unit) {
    if (unit == periodUnits()) return;
    // Between a fixed amount and a rate the totals mean something else; between two rate
    // units they stay.
    if (unit == TimeUnitNone || periodUnits() == TimeUnitNone) {
        // The totals go to 0 first, so that the count setters find nothing to rescale.
        setAmountReal(0);
        setAmountPlan(0);
        setCountReal(1);
        setCountPlan(1);
    }
    // In place before the owner validates, because isRate reads it.
    intParm_[1] = unit;
    if (auto owner = object()) {
        auto self = std::static_pointer_cast<kivMaterialUsage>(shared_from_this());
        owner->validateMtUsage(self, TimingModePlan);
        owner->validateMtUsage(self, TimingModeReal);
        owner->setIsMaterialsChanghed(true);
    }
    setIsNeedSave(true);
}

// The total of all runs measured in first runs: 3 runs at 50 percent give 2. A count of 0 or less
// gives 1, like a single run.
double kivMaterialUsage::runsFactor(int64_t count, double ratio) {
    const double further = count > 0 ? static_cast<double>(count - 1) : 0.0;
    return further * ratio / kPercent + 1;
}

void kivMaterialUsage::setIterationRatio(int64_t percent) {
    const int64_t old = iterationRatio();
    if (percent == old) return;
    intParm_[2] = percent;
    if (isRate()) return;
    // The totals keep their first-run share.
    auto rescale = [&](double total, int64_t count) {
        const double before = runsFactor(count, static_cast<double>(old));
        // A total of 20 over 3 runs at 50 percent is 10 for the first run; at 100 percent it
        // becomes 30. A factor of 0 or less cannot be divided out, so the total then stays.
        return before > 0 ? total * runsFactor(count, static_cast<double>(percent)) / before : total;
    };
    if (amountPlan() != 0) setAmountPlan(rescale(amountPlan(), countPlan()));
    if (amountReal() != 0) setAmountReal(rescale(amountReal(), countReal()));
}

void kivMaterialUsage::setRunCount(int countSlot, int totalSlot, int64_t count, void (kivMaterialUsage::*setTotal)(double)) {
    if (isComposed() || count == intParm_[countSlot]) return;
    const int64_t old = intParm_[countSlot];
    // A rate is kept at one run, whatever count is asked for.
    const int64_t stored = isRate() ? 1 : count;
    intParm_[countSlot] = stored;
    // Needs its own branch, since runsFactor gives 1 for a count of 0 and would leave the total
    // standing.
    if (stored == 0) {
        (this->*setTotal)(0);
        return;
    }
    const double ratio = static_cast<double>(iterationRatio());
    const double before = runsFactor(old, ratio);
    const double total = floatParm_[totalSlot];
    // Going from 1 to 3 runs at 50 percent turns 10 into 20.
    if (total != 0 && before > 0) (this->*setTotal)(total * runsFactor(stored, ratio) / before);
}

void kivMaterialUsage::setCountPlan(int64_t count) { setRunCount(4, 2, count, &kivMaterialUsage::setAmountPlan); }

void kivMaterialUsage::setCountReal(int64_t count) { setRunCount(3, 1, count, &kivMaterialUsage::setAmountReal); }

void kivMaterialUsage::setCountRealDirect(int64_t count) {
    if (count == countReal()) return;
    intParm_[3] = count;
    setIsNeedSave(true);
}

void kivMaterialUsage::setCountPlanDirect(int64_t count) {
    if (count == countPlan()) return;
    intParm_[4] = count;
    setIsNeedSave(true);
}

namespace {

// Undoes runsFactor: 20 over 3 runs at 50 percent gives 10 for the first run and 5 for each
// further one.
double iterationAmount(double total, int64_t count, int64_t ratio, bool first) {
    if (total == 0) return 0;
    const double further = count > 0 ? static_cast<double>(count - 1) : 0.0;
    const double firstRun = total / (further * static_cast<double>(ratio) / kPercent + 1);
    return first ? firstRun : firstRun * static_cast<double>(ratio) / kPercent;
}

}  // namespace

double kivMaterialUsage::iterationAmountPlan(bool first) const {
    return iterationAmount(amountPlan(), countPlan(), iterationRatio(), first);
}

double kivMaterialUsage::iterationAmountReal(bool first) const {
    return iterationAmount(amountReal(), countReal(), iterationRatio(), first);
}

double kivMaterialUsage::amountForPeriod(double seconds, kivCalendar* calendar) const {
    if (!isRate()) return amount();
    if (amount() == 0) return 0;
    // Length of one period unit in seconds, the same measure as the time passed in: 4 per unit of
    // 3600 over 7200 gives 8.
    const double unit =
        calendar ? workCalendars().workPeriodRatio(*calendar, periodUnits()) : kivObject::periodRatio(periodUnits());
    return amount() * seconds / unit;
}

double kivMaterialUsage::absoluteAmount() {
    auto owner = object();
    if (!owner) return 0;
    if (!isRate()) return amount();
    // A rate needs the time; without an estimate the sentinel would enter the product as a
    // negative time.
    if (owner->expectedTime() == kivMaterialUsage::kUndefinedTime) return 0;
    return amountForPeriod(owner->expectedTime(), owner->actualCalendar().get());
}

double kivMaterialUsage::usagesCount() const { return isComposed() ? floatParm_[3] : 0; }

void kivMaterialUsage::setUsagesCount(double v) {
    if (isComposed()) floatParm_[3] = v;
}

void kivMaterialUsage::setBuffer(double v) {
    if (!isComposed()) return;
    floatParm_[4] = v;
    setIsNeedSave(true);
}

double kivMaterialUsage::buffer() {
    if (isComposed()) return floatParm_[4];
    if (isRate()) {
        auto owner = object();
        if (!owner) return 0;
        // Undefined buffer times are negative (-1, or -0.5 without any estimate): no buffer.
        const double time = owner->bufferTime();
        if (time <= 0) return 0;
        return amountForPeriod(time, owner->actualCalendar().get());
    }
    // amountR may store a computed amount here. Points of 4, 10 and 22 give the amount 11 and a
    // buffer of 5.5.
    const double a = amountR();
    if (a == 0) return 0;
    return (pessimisticR() - a) / 2;
}

double kivMaterialUsage::reserve() {
    const double b = buffer(), x = absoluteAmount(), p = amountPlan();
    // What is left of the buffer: with a buffer of 4, an expected 10 and a planned 12, a consuming
    // usage keeps 2 and a producing one 6, as the difference counts the other way round. A buffer
    // used up counts as 0.
    const double r = isProducing() ? b + (p - x) : b + (x - p);
    return r < 0 ? 0 : r;
}

int32_t kivMaterialUsage::signColorType() {
    const double b = buffer();
    // No buffer gives no share to judge, and the test keeps the division below from 0.
    if (b == 0) return ctBaseText;
    const double q = reserve() / b;
    if (q < kAlertShare) return ctBufferAlert;
    if (q < kWarningShare) return ctBufferWarning;
    return ctBaseText;
}
