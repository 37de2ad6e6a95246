#include "core/WorkCalendars.h"

#include <cstdio>
#include <cstdlib>

#include "core/RegisteredAnswer.h"

WorkCalendars& workCalendars() {
    WorkCalendars* answer = RegisteredAnswer<WorkCalendars>::get();
    // No date can be computed without them: a program that forgot registerModelParts stops.
    if (answer == nullptr) {
        std::fputs("the working calendars asked before registerModelParts() was called\n", stderr);
        std::abort();
    }
    return *answer;
}

void registerWorkCalendars(WorkCalendars* calendars) { RegisteredAnswer<WorkCalendars>::set(calendars); }
