#pragma once
// The work-resource filter of the task screens: a task belongs to a resource through any of its
// assignments, its own or inherited from the object that opens its diagram or from a group.
#include <algorithm>
#include <memory>

#include "core/kivAssignment.h"
#include "core/kivObject.h"

inline bool isAssignedTo(const kivObject& task, const std::shared_ptr<kivWorkResource>& resource) {
    const auto& list = task.assignments();
    if (!list) return false;
    return std::any_of(list->begin(), list->end(), [&](const auto& a) { return a && a->resource() == resource; });
}
