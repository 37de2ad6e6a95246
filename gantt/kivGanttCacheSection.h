#pragma once
// The three load sections of the Gantt chart, for the cache that owns them.
#include "gantt/kivGanttCacheLocationSection.h"
#include "gantt/kivGanttCacheMRSection.h"
#include "gantt/kivGanttCacheWRSection.h"
