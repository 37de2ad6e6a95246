#pragma once
// The work-resource load section: one row per work resource assigned to the counted objects.
#include <memory>

#include "gantt/kivGanttCacheAdditionalSection.h"
#include "gantt/kivGanttCacheWRItem.h"

class kivWorkResource;

class kivGanttCacheWRSection : public kivGanttCacheAdditionalSection {
public:
    explicit kivGanttCacheWRSection(GanttChartFrame* cache);
    int32_t sectionType() const override { return kWorkResources; }
    using kivGanttCacheAdditionalSection::loadDiagram;
    // The walk, then, on a scale shorter than 366 days, the calendar masking (within the day
    // below 90 days), then every item's set-up.
    void loadDiagram(const std::shared_ptr<kivDiagramm>& d, bool hide) override;
    std::shared_ptr<kivGanttCacheWRItem> itemFor(const std::shared_ptr<kivWorkResource>& resource);

protected:
    void collectObject(const std::shared_ptr<kivObject>& obj) override;
};
