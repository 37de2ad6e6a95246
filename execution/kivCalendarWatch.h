#pragma once
// The single watch that posts objects' timings to the platform calendar and reminders.
#include <memory>
#include <optional>
#include <string>

class kivObject;

class kivCalendarWatch {
public:
    // The watch, or nothing when the platform offers no calendar store.
    static kivCalendarWatch* calendarWatch();
    void addObject(const std::shared_ptr<kivObject>& obj);
    void removeObject(const std::shared_ptr<kivObject>& obj);
    void checkObject(const std::shared_ptr<kivObject>& obj);
    // The object's event or reminder of one execution context.
    void checkObject(const std::shared_ptr<kivObject>& obj, const std::optional<std::string>& context);
};
