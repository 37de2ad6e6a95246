#pragma once
#include <cstdint>
#include <memory>

class kivCalendar;

// One part of a composite calendar: an add mode and a calendar shared with its owner.
class kivCalendarPart {
public:
    kivCalendarPart(int32_t mode, std::shared_ptr<kivCalendar> calendar)
        : mode_(mode), calendar_(std::move(calendar)) {}
    int32_t mode() const { return mode_; }
    void setMode(int32_t m) { mode_ = m; }
    const std::shared_ptr<kivCalendar>& calendar() const { return calendar_; }
    void setCalendar(std::shared_ptr<kivCalendar> c) { calendar_ = std::move(c); }

private:
    int32_t mode_ = 0;
    std::shared_ptr<kivCalendar> calendar_;
};
