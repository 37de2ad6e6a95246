#pragma once
// The single watch of date and delay triggers.

class kivTriggerWatch {
public:
    static kivTriggerWatch& sharedWatch();
    void setTimerDate();
    // Registers the triggers stored in the database.
    void initFromBase();
};
