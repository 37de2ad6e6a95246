#pragma once
// The calendar class lives with the other calendar classes.
#include "scheduling/calendars/kivCalendar.h"
