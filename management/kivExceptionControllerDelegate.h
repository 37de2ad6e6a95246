#pragma once
// How the exception editors (annual, day, period) report each change of their exception.
class kivCalendarException;

class kivExceptionControllerDelegate {
public:
    virtual ~kivExceptionControllerDelegate() = default;
    // Exactly once per change, with the exception already changed in place.
    virtual void updateExeption(kivCalendarException& ex) = 0;
};
