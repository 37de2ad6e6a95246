#pragma once
// The material balance section: one row per material resource the counted objects produce or
// consume.
#include <memory>

#include "gantt/kivGanttCacheAdditionalSection.h"
#include "gantt/kivGanttCacheMRItem.h"

class kivMaterialResource;

class kivGanttCacheMRSection : public kivGanttCacheAdditionalSection {
public:
    explicit kivGanttCacheMRSection(GanttChartFrame* cache);
    int32_t sectionType() const override { return kMaterialResources; }
    using kivGanttCacheAdditionalSection::loadDiagram;
    void loadDiagram(const std::shared_ptr<kivDiagramm>& d, bool hide) override;
    std::shared_ptr<kivGanttCacheMRItem> itemFor(const std::shared_ptr<kivMaterialResource>& resource);

protected:
    void collectObject(const std::shared_ptr<kivObject>& obj) override;
};
