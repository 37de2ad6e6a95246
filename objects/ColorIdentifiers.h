#pragma once
// Colour identifiers: every drawing asks for its colours by one of these numbers, never by a
// literal colour. State colours come in stroke/fill pairs.
#include <cstdint>

enum ColorIdentifier : int32_t {
    ctBase = 0,                   // outlines and lines
    ctBaseFill = 1,               // diagram paper
    ctBaseText = 2,               // texts
    ctGrid = 3,                   // grid lines
    ctFrame = 4,                  // page frame
    ctObjectFill = 20,            // object inside
    ctActive = 21,                // running
    ctActiveFill = 22,
    ctDone = 23,                  // complete
    ctDoneFill = 24,
    ctStopped = 25,               // stopped
    ctStoppedFill = 26,
    ctPlanned = 27,               // planned
    ctPlannedFill = 28,
    ctProxyActive = 29,           // proxy running
    ctProxyActiveFill = 30,
    ctComment = 31,               // comments
    ctCommentFill = 32,
    ctBufferWarning = 33,         // buffer use past the warning line
    ctBufferAlert = 34,           // buffer use past the alert line
    ctCriticalPath = 35,          // critical-chain halo
    ctShadow = 36,                // shadows (toned) or their alpha (untoned)
    ctFailed = 37,                // failed
    ctFailedFill = 38,
    ctGanttBase = 50,             // Gantt bars
    ctGanttPlanned = 51,
    ctCriticalPathGantt = 52,
    ctGanttMilestone = 53,
    ctGanttRowSelect = 54,
    ctGanttToday = 55,
    ctBackground = 80,            // desk behind the diagram
    ctPadColor = 81,              // object palette pad
    ctInterfaceTint = 82,         // tint of bars and buttons
    ctInterfaceTintPlanned = 83,  // that tint in plan mode
};

// Built-in colour schemes.
enum ColorScheme : int32_t {
    schemeDraft = 0,
    schemeCyberpunk = 1,
    schemePastel = 2,
    schemeBlueprint = 3,
    schemeSnowfield = 4,
};
