#pragma once
// The working calendars as the model's records ask for them (core/WorkCalendars.h), answered
// by kivCalendar and its registry; registerModelParts registers it.
class WorkCalendars;

WorkCalendars& workCalendarsAnswer();
