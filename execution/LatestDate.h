// Keeping the latest of several dates, where a missing date never wins.
#pragma once

#include "core/Vocabulary.h"

inline void keepLater(OptDate& held, const OptDate& candidate) {
    if (candidate && (!held || *held < *candidate)) held = candidate;
}
