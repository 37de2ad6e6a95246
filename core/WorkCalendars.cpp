#include "core/WorkCalendars.h"

#include "core/RegisteredAnswer.h"

// No date can be computed without them.
WorkCalendars& workCalendars() { return RegisteredAnswer<WorkCalendars>::required("the working calendars"); }

void registerWorkCalendars(WorkCalendars* calendars) { RegisteredAnswer<WorkCalendars>::set(calendars); }
