// The calendar of a work resource: filled in with the work-resource registry.
#include "core/kivWorkResource.h"

// SEAM: kivWorkResource::workResources (the registry is empty)
const std::vector<std::shared_ptr<kivWorkResource>>& kivWorkResource::workResources() {
    static const std::vector<std::shared_ptr<kivWorkResource>> none;
    return none;
}
// SEAM: kivWorkResource::calendarID
uint64_t kivWorkResource::calendarID() const { return 0; }
// SEAM: kivWorkResource::setCalendar
void kivWorkResource::setCalendar(const std::shared_ptr<kivCalendar>&) {}
// SEAM: kivWorkResource::setActiveCalendar
void kivWorkResource::setActiveCalendar(const std::shared_ptr<kivCalendar>&) {}
// SEAM: kivWorkResource::setIsNeedUpdate
void kivWorkResource::setIsNeedUpdate(bool) {}
// SEAM: kivWorkResource::updateObjects
void kivWorkResource::updateObjects() {}
// SEAM: kivWorkResource::save
void kivWorkResource::save() {}
