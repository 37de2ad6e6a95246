#pragma once
// The single watch of date and delay triggers: the triggers that may still fire in real mode
// and one repeating timer, kept moved to the earliest fire date among their waiting timings.
//
// Invariant: each trigger is listed at most once, in order of registration. The timer exists
// from the first fire date found and is only ever moved; timings that already fired never move
// it, so a pass that leaves nothing waiting lets it rest for its long interval. After a pass
// every waiting fire date lies ahead: a trigger whose date is due but did not fire it (a date
// before the run's start, or no number at all) is disarmed with a report, as the timer would
// otherwise come back at once without end.
#include <memory>
#include <vector>

namespace platform {
class Timer;
}
class kivTrigger;

class kivTriggerWatch {
public:
    static kivTriggerWatch& sharedWatch();

    // Reloads the diagrams that hold date or delay triggers still waiting in real mode; their
    // triggers register as the diagrams set them up.
    void initFromBase();
    // Lists a trigger whose current real timing runs; others are left out.
    void addTrigger(const std::shared_ptr<kivTrigger>& trigger);
    void removeTrigger(const std::shared_ptr<kivTrigger>& trigger);
    // Moves the timer to the earliest fire date of the waiting timings.
    void setTimerDate();
    // The timer's pass: checks every listed trigger's real timings and drops those done.
    void timerFireMethod(platform::Timer& timer);

    const std::vector<std::shared_ptr<kivTrigger>>& triggers() const { return triggers_; }
    const std::shared_ptr<platform::Timer>& triggerTimer() const { return triggerTimer_; }

private:
    kivTriggerWatch();
    void reset();

    std::vector<std::shared_ptr<kivTrigger>> triggers_;
    std::shared_ptr<platform::Timer> triggerTimer_;
};
