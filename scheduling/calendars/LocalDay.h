#pragma once
// Local days of the calendars' date system, cached per thread.
//
// A local day runs from its midnight to the next one: 86400 s, or 82800 / 90000 s on the day
// of a clock change. The cache belongs to the thread and is dropped whenever the time zone,
// the locale or the safe-calendar switch changes, so a walk never mixes two date systems.
#include <cstdint>

#include "platform/foundation/time/Calendar.h"

struct LocalDay {
    double midnight = 0;
    double length = 86400;
    // On a clock-change day: elapsed seconds after midnight at which the clock moves, and by
    // how much the day is longer (positive) or shorter (negative) than 86400 s.
    double shiftAt = 0;
    double shift = 0;
    long era = 0, year = 0, month = 0, day = 0, weekday = 0;

    double end() const { return midnight + length; }
    bool isClockChange() const { return shift != 0; }
    platform::DateComponents components() const;
    // Elapsed seconds after midnight of a wall-clock time of this day (seconds after
    // midnight). A time skipped by the clock maps to the change; a repeated one to its first
    // occurrence.
    double elapsedFromWall(double wall) const;

    // The local day holding an instant (finite instants only).
    static LocalDay dayOf(double instant);
    static LocalDay next(const LocalDay& day);
    static LocalDay previous(const LocalDay& day);
    // Drops every thread's cache at its next use (the safe-calendar switch calls it).
    static void invalidate();
};
