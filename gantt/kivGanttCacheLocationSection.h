#pragma once
// The location occupation section: one row per location of the counted objects' allocations.
// Logistics processes move between locations and count in no row; an object with only a
// destination allocation has no location of its own and counts nowhere.
#include <memory>

#include "gantt/kivGanttCacheAdditionalSection.h"
#include "gantt/kivGanttCacheLocationItem.h"

class kivLocation;

class kivGanttCacheLocationSection : public kivGanttCacheAdditionalSection {
public:
    explicit kivGanttCacheLocationSection(GanttChartFrame* cache);
    int32_t sectionType() const override { return kLocations; }
    using kivGanttCacheAdditionalSection::loadDiagram;
    void loadDiagram(const std::shared_ptr<kivDiagramm>& d, bool hide) override;
    std::shared_ptr<kivGanttCacheLocationItem> itemFor(const std::shared_ptr<kivLocation>& location);

protected:
    void collectObject(const std::shared_ptr<kivObject>& obj) override;
    bool skipsLogistics() const override { return true; }
};
