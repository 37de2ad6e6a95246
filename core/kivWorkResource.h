#pragma once
// Class-wide registry of kivWorkResource records.
#include <cstdint>
#include <memory>
#include <vector>

class kivCalendar;

class kivWorkResource {
public:
    static void saveResources();

    // ---- calendar of a resource (used by the calendar registry) ----
    static const std::vector<std::shared_ptr<kivWorkResource>>& workResources();
    uint64_t calendarID() const;
    void setCalendar(const std::shared_ptr<kivCalendar>& calendar);
    void setActiveCalendar(const std::shared_ptr<kivCalendar>& calendar);
    void setIsNeedUpdate(bool v);
    void updateObjects();
    void save();
};
