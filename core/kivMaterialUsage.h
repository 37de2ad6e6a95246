#pragma once
// A material that an object consumes or produces (object link of type 3): how much per run
// (a fixed amount) or per unit of the object's working time (a rate), estimated with three
// points, and how much was planned and really used over the object's runs.
//
// Slots: linkID the material; flags bit 1 producing, bit 2 in totals; intParm1 the period
// unit (0 fixed), intParm2 the iteration ratio in percent, intParm3 the real run count,
// intParm4 the planned run count; floatParm the amount, floatParm1 the real amount,
// floatParm2 the planned amount, floatParm3..5 the optimistic, pessimistic and most likely
// points. A composed usage (subtype 2, made by the roll-up of a drill-down) keeps its usage
// count in floatParm3 and its buffer in floatParm4 and has no three-point estimate.
//
// Invariants: the held material is looked up again whenever `resourceID` changes; every
// setter that changes an amount tells the owner (its materials-changed mark), so the
// roll-up above it recomposes.
#include "core/Vocabulary.h"
#include "core/kivObjectLink.h"
#include "platform/foundation/time/NumberFormatter.h"

class kivMaterialResource;
class kivCalendar;

class kivMaterialUsage : public kivObjectLink {
public:
    // An owner's expected time before any estimate exists.
    static constexpr double kUndefinedTime = -1.0;

    // Subtypes: where the usage comes from.
    static constexpr uint64_t kOwn = 0;             // entered for the object
    static constexpr uint64_t kFromAssignment = 1;  // brought by an assigned work resource
    static constexpr uint64_t kComposed = 2;        // the roll-up of the drill-down

    static std::shared_ptr<kivMaterialUsage> create();
    void init() override;
    // A copy of the other's slots: no row, no owner, no held material, dirty.
    void initWithUsage(const kivMaterialUsage& other);
    std::shared_ptr<kivMaterialUsage> copy() const;

    std::string codingClassName() const override { return "kivMaterialUsage"; }

    // ---- material ----
    std::shared_ptr<kivMaterialResource> resource();
    void setResource(const std::shared_ptr<kivMaterialResource>& resource);
    uint64_t resourceID() const { return linkID_; }
    void setResourceID(uint64_t id);

    // ---- flags ----
    bool isProducing() const;
    void setIsProducing(bool v);
    bool isInTotal() const;
    void setIsInTotal(bool v);
    bool isComposed() const { return subtype_ == kComposed; }

    // ---- amounts ----
    double amount() const { return floatParm_[0]; }
    double amountDirect() const { return floatParm_[0]; }
    void setAmountDirect(double v);
    // Stores, then the owner recomputes the usage in both modes.
    void setAmount(double v);
    double amountReal() const { return floatParm_[1]; }
    double amountRealDirect() const { return floatParm_[1]; }
    void setAmountRealDirect(double v);
    void setAmountReal(double v) { setAmountRealDirect(v); }
    double amountPlan() const { return floatParm_[2]; }
    double amountPlanDirect() const { return floatParm_[2]; }
    void setAmountPlanDirect(double v);
    void setAmountPlan(double v);
    // All six real slots to 0, marking nothing.
    void clearAmounts();

    // ---- three-point estimate (0 means a point is not given) ----
    double optimistic() const;
    double pessimistic() const;
    double mostLikely() const;
    void setOptimistic(double v);
    void setPessimistic(double v);
    void setMostLikely(double v);
    void calculateAmount();
    double optimisticR() const;
    double mostLikelyR() const;
    double pessimisticR() const;
    double amountR();

    // ---- period, runs and totals ----
    int32_t periodUnits() const { return static_cast<int32_t>(intParm_[1]); }
    void setPeriodUnits(int32_t unit);
    bool isRate() const { return periodUnits() != TimeUnitNone; }
    int64_t iterationRatio() const { return intParm_[2]; }
    void setIterationRatio(int64_t percent);
    int64_t countReal() const { return intParm_[3]; }
    void setCountReal(int64_t count);
    int64_t countPlan() const { return intParm_[4]; }
    void setCountPlan(int64_t count);
    // Store a count without rescaling the total (dirty when it changes).
    void setCountRealDirect(int64_t count);
    void setCountPlanDirect(int64_t count);
    // The amount of the first run (YES) or of a further run (NO).
    double iterationAmountPlan(bool first) const;
    double iterationAmountReal(bool first) const;
    // A rate over `seconds` of working time in the calendar (elapsed time without one).
    double amountForPeriod(double seconds, kivCalendar* calendar) const;
    double absoluteAmount();
    double buffer();
    void setBuffer(double v);
    double reserve();
    int32_t signColorType();
    double usagesCount() const;
    void setUsagesCount(double v);

    // ---- texts ----
    std::string units() const;
    std::string unitsName() const;
    std::string amountUnits() const;
    std::string amountUnitsName() const;
    platform::NumberFormatter formatter() const;
    std::string amountString() const;
    std::string amountRealString() const;
    std::string amountPlanString() const;
    std::string contextAmountString();
    std::string objectAmountString();

private:
    void setFlagBit(uint64_t bit, bool v);
    // The owner's materials-changed mark, when there is an owner.
    void markOwner();
    // Rescales a total kept over `count` runs when the ratio or the count changes.
    static double runsFactor(int64_t count, double ratio);
    // A new run count (slots of the count and its total) with the total rescaled.
    void setRunCount(int countSlot, int totalSlot, int64_t count, void (kivMaterialUsage::*setTotal)(double));
    // The amount with "+ " in front for a producing usage.
    std::string signedValue(double value) const;

    std::shared_ptr<kivMaterialResource> resource_;
};
