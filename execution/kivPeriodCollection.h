#pragma once
// The tasks of the whole store whose current real or planned timing overlaps a period,
// each classed as done, running or planned: the model of the task calendar.
// Invariant: `kivObjects` is valid for the stored period and filter only while no rebuild is
// marked; changing a date alone marks one, the other setters rebuild at once.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/Vocabulary.h"

class kivDiagramm;
class kivObject;
class kivPeriodCollection;
class kivWorkResource;

// Told after each rebuild of a collection.
class kivPeriodCollectionDelegate {
public:
    virtual ~kivPeriodCollectionDelegate() = default;
    virtual void periodCollectionChanged(kivPeriodCollection& collection) = 0;
};

class kivPeriodCollection {
public:
    using ObjectList = std::vector<std::shared_ptr<kivObject>>;

    // Period states: their own numbering, apart from the run engine's timing states.
    static constexpr int32_t kOutside = 0;
    static constexpr int32_t kRunning = 1;
    static constexpr int32_t kPlanned = 2;
    static constexpr int32_t kDone = 3;

    kivPeriodCollection();

    const OptDate& startDate() const { return startDate_; }
    const OptDate& endDate() const { return endDate_; }
    // Marks a rebuild unless the date stays the same.
    void setStartDate(const OptDate& date);
    void setEndDate(const OptDate& date);
    // Sets both and rebuilds at once.
    void setPeriodFrom(const OptDate& from, const OptDate& to);
    const std::shared_ptr<kivWorkResource>& filterResource() const { return filterResource_; }
    void setFilterResource(const std::shared_ptr<kivWorkResource>& resource);
    const ObjectList& kivObjects() const { return kivObjects_; }
    bool isNeedBuild() const { return isNeedBuild_; }
    std::shared_ptr<kivPeriodCollectionDelegate> periodDelegate() const { return periodDelegate_.lock(); }
    void setPeriodDelegate(const std::shared_ptr<kivPeriodCollectionDelegate>& d) { periodDelegate_ = d; }

    void reloadData();
    // Rebuilds when a rebuild is marked.
    void buildCollection();
    void addPeriodObjectsFrom(const std::shared_ptr<kivDiagramm>& d);

    // The state over this collection's period, for the filter resource's tasks only.
    int32_t stateForObject(const std::shared_ptr<kivObject>& obj) const;
    // The state over [from, to), without a filter.
    static int32_t stateForObject(const std::shared_ptr<kivObject>& obj, const OptDate& from, const OptDate& to);
    // The collected tasks active in [from, to), or none; counts: done, running, planned.
    std::optional<ObjectList> objectsFrom(double from, double to, std::array<int64_t, 3>* counts) const;

private:
    OptDate startDate_, endDate_;
    std::shared_ptr<kivWorkResource> filterResource_;
    ObjectList kivObjects_;
    bool isNeedBuild_ = false;
    std::weak_ptr<kivPeriodCollectionDelegate> periodDelegate_;
};
